// Window helpers of the toolkit: input method, dialog texture, text drawing and measuring.
#pragma once

#include "AfxString.h"
#include "AfxTypes.h"
#include "Dc.h"
#include "Wnd.h"

// Closes the window's input method so typing starts in direct input. 0 when the handle is no
// window or the window has no input context, otherwise the result of releasing the context.
int ImeOff(HWND hWnd);

// The themed tab texture of a dialog. The theme library is looked up by name at run time; this
// platform has none, so the call does nothing. Always 0.
int EnableDialogTexture(HWND hWnd);

// Fills the rectangle with the colour; the device context's background colour becomes it.
void FillRectColor(CDC* pDC, CRect rect, COLORREF color);

// Draws the text in the colour on a transparent background, in the font when one is given.
// Text colour and font are restored afterwards; the background mode stays TRANSPARENT.
void DrawTextColor(CDC* pDC, const CString& text, CRect rect, COLORREF color, UINT format,
                   CFont* pFont);

// Width and height of the text in the stock default GUI font (the window's own font plays no
// part), measured on the window's device context.
CSize GetTextSize(CWnd* pWnd, const CString& text);
