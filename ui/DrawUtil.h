// Drawing helpers of the toolkit: solid fills and coloured text on a device context.
#pragma once

#include "AfxTypes.h"
#include "Dc.h"

// Fills the rectangle with the colour; the device context's background colour becomes it.
void FillRectColor(CDC* pDC, CRect rect, COLORREF color);
// Draws the text with DrawText's format into the rectangle in the colour, on a transparent
// background, with pFont when it is given; text colour and font are restored afterwards.
void DrawTextColor(CDC* pDC, LPCTSTR text, CRect rect, COLORREF color, UINT format,
                   CFont* pFont = nullptr);
