// Number edit boxes: the keystrokes an integer or a real takes; input method off on focus.
#include "NumberEditBox.h"

#include "WndUtil.h"

bool IsNumberEditChar(UINT nChar) {
    return nChar == 8 || nChar == 9 || (nChar >= '0' && nChar <= '9');
}

bool IsNumberDoubleEditChar(UINT nChar) {
    return IsNumberEditChar(nChar) || nChar == '-' || nChar == '.';
}

BEGIN_MESSAGE_MAP(CNumberEditBox, CEdit)
ON_WM_CHAR()
ON_CONTROL_REFLECT(EN_SETFOCUS, OnSetFocusReflect)
END_MESSAGE_MAP()

void CNumberEditBox::OnChar(UINT nChar, UINT, UINT) {
    if (IsNumberEditChar(nChar))
        Default();
}

void CNumberEditBox::OnSetFocusReflect() {
    // Numbers are typed in direct input, also on a Japanese system.
    ImeOff(m_hWnd);
}

BEGIN_MESSAGE_MAP(CNumberDoubleEditBox, CNumberEditBox)
ON_WM_CHAR()
END_MESSAGE_MAP()

void CNumberDoubleEditBox::OnChar(UINT nChar, UINT, UINT) {
    if (IsNumberDoubleEditChar(nChar))
        Default();
}
