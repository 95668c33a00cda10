// Edit boxes that take only the keystrokes of an integer or of a real number, and that close
// the input method whenever they get the focus.
#pragma once

#include "Controls.h"

// Backspace, tab and the digits pass; every other character is dropped.
class CNumberEditBox : public CEdit {
public:
    CNumberEditBox() = default;
    ~CNumberEditBox() override = default;

    void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    // The box's own EN_SETFOCUS, reflected back; consumed, so the parent never sees it.
    void OnSetFocusReflect();

    DECLARE_MESSAGE_MAP()
};

// Also the minus sign and the full stop; where they stand is the data exchange's business.
class CNumberDoubleEditBox : public CNumberEditBox {
public:
    CNumberDoubleEditBox() = default;
    ~CNumberDoubleEditBox() override = default;

    void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);

    DECLARE_MESSAGE_MAP()
};

// The character filters alone.
bool IsNumberEditChar(UINT nChar);
bool IsNumberDoubleEditChar(UINT nChar);
