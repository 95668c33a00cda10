// The owner-drawn buttons as they are drawn: caption colours by state, frames, the focus
// rectangle, the pressed offset, the icon and the underlined mnemonic, on their pictures.
#include "ColorButton.h"
#include "IconButton.h"
#include "LinkButton.h"

#include "Dialog.h"
#include "UiTestUtil.h"

#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace {
// The three caption colours differ from one another, so searching a picture for one of them tells
// in which state the caption was drawn.
constexpr COLORREF kText = RGB(0, 0, 0);
constexpr COLORREF kDisabled = RGB(128, 128, 128);
constexpr COLORREF kHover = RGB(255, 0, 255);

// A dialog of template 100 whose OK button (1) or link (1018) is attached to a button object.
struct Host {
    CDialog dlg{100};
    // EXPECT is used because gtest's fatal assertions return from the function and so cannot stand
    // in a constructor. A null caption leaves the text that the dialog template gave the control.
    explicit Host(CButton& button, UINT id = IDOK, const char* caption = nullptr) {
        EXPECT_TRUE(dlg.Create(100));
        EXPECT_TRUE(button.SubclassDlgItem(id, &dlg));
        if (caption)
            button.SetWindowText(caption);
        dlg.ShowWindow(SW_SHOW);
    }
    // The tests declare the button before its Host, so this runs first and the window is destroyed
    // while the button object attached to it is still alive.
    ~Host() { dlg.DestroyWindow(); }
};

enum class Edge { None, Raised, Sunken };
// Judges the frame by two opposite corners. Both in the background colour means no frame;
// otherwise a top left corner brighter than the bottom right one means raised. Equal greys that
// are not background count as sunken.
Edge EdgeOf(const QImage& image) {
    const QRgb tl = image.pixel(0, 0), br = image.pixel(image.width() - 1, image.height() - 1);
    if (tl == Qrgb(kBack) && br == Qrgb(kBack))
        return Edge::None;
    return qGray(tl) > qGray(br) ? Edge::Raised : Edge::Sunken;
}

// Dots of a focus rectangle on the left side of the rectangle 4 pixels inside the edge.
int FocusDots(const QImage& image) {
    // Only the column x = 4 is examined, from row 4 to the fifth row from the bottom. Whatever is
    // not background counts, so the result is a number of dots and not a yes or no.
    int n = 0;
    for (int y = 4; y < image.height() - 4; ++y)
        n += image.pixel(4, y) != Qrgb(kBack);
    return n;
}

QPushButton* Push(CWnd& w) {
    // The cast is unchecked: the window passed in must be backed by a QPushButton.
    return static_cast<QPushButton*>(WidgetOf(&w));
}
} // namespace

TEST(ButtonsTest, AttachingMakesAPushButtonOwnerDrawn) {
    CLinkButton link(kBack, kText, kDisabled, kHover);
    Host host(link, 1018);
    // The low four bits of a button's style hold its type; the mask drops the other style bits
    // before the comparison.
    EXPECT_EQ(link.GetStyle() & 0xF, BS_OWNERDRAW);
    CColorButton ok(kBack, kText, kDisabled, kHover, 0);
    CDialog dlg(100);
    ASSERT_TRUE(dlg.Create(100));
    EXPECT_TRUE(ok.AttachDlgItem(IDOK, &dlg)); // a default push button
    EXPECT_EQ(ok.GetStyle() & 0xF, BS_OWNERDRAW);
    // An id for which the dialog has no control must give a false result. The temporary button
    // lives only for this one call.
    EXPECT_FALSE(CLinkButton(kBack, kText, kDisabled, kHover).AttachDlgItem(4711, &dlg));
    dlg.DestroyWindow();
}

TEST(ButtonsTest, LinkCaptionColourFollowsDisabledOverHoverOverNormal) {
    CLinkButton link(kBack, kText, kDisabled, kHover);
    Host host(link, 1018, "https://quavio.example.org/");
    QWidget* w = WidgetOf(&link);
    const QRect all = w->rect();

    // This first picture, with no hover and no press, is also the reference for the pressed
    // picture at the end of the test.
    QImage normal = Picture(w);
    EXPECT_EQ(normal.pixel(0, 0), Qrgb(kBack)); // flat: no frame
    EXPECT_TRUE(CaptionIn(normal, all, kText));

    MoveMouse(w, QPoint(5, 5));
    EXPECT_TRUE(link.m_bHover);
    EXPECT_TRUE(CaptionIn(Picture(w), all, kHover));

    // The mouse has not moved since the hover check, so both conditions hold at once and the
    // colour shows which one takes precedence.
    link.EnableWindow(FALSE); // disabled wins over hover
    EXPECT_TRUE(link.m_bHover);
    EXPECT_TRUE(CaptionIn(Picture(w), all, kDisabled));
    link.EnableWindow(TRUE);

    LeaveMouse(w);
    EXPECT_FALSE(link.m_bHover);
    EXPECT_TRUE(CaptionIn(Picture(w), all, kText));
    // After a leave the next movement arms the tracking again.
    MoveMouse(w, QPoint(6, 6));
    EXPECT_TRUE(link.m_bHover);

    // A link is flat also while pressed: same picture as not pressed.
    LeaveMouse(w);
    // The mouse has left first, so the pressed state is the only difference from the reference
    // picture. setDown changes the look without emitting a click.
    Push(link)->setDown(true);
    EXPECT_EQ(Picture(w), normal);
}

TEST(ButtonsTest, FramesByStyleAndState) {
    struct Case {
        int style;
        bool hover, pressed;
        Edge edge;
    };
    // Style 0 has a frame in every state. Style 1 has one only under the mouse, so a press without
    // hover stays flat. Style 2 has one only while pressed. The row with -1 expects a sunken frame
    // for hover and press together.
    const Case cases[] = {
        {0, false, false, Edge::Raised}, {0, false, true, Edge::Sunken},
        {0, true, false, Edge::Raised},  {1, true, false, Edge::Raised},
        {1, true, true, Edge::Sunken},   {1, false, false, Edge::None},
        {1, false, true, Edge::None}, // pressed with the keyboard, mouse elsewhere
        {2, false, false, Edge::None},   {2, true, false, Edge::None},
        {2, false, true, Edge::Sunken},  {-1, true, true, Edge::Sunken},
    };
    for (const Case& c : cases) {
        // A fresh button and dialog for each case keep hover or press from carrying over into the
        // next one.
        CColorButton button(kBack, kText, kDisabled, kHover, c.style);
        Host host(button);
        QWidget* w = WidgetOf(&button);
        if (c.hover)
            MoveMouse(w, QPoint(3, 3));
        Push(button)->setDown(c.pressed);
        EXPECT_EQ(EdgeOf(Picture(w)), c.edge)
            << "style " << c.style << (c.hover ? " hover" : "") << (c.pressed ? " pressed" : "");
    }
}

TEST(ButtonsTest, FocusRectangleOnlyForStyleZero) {
    for (int style : {0, 1, 2}) {
        CColorButton button(kBack, kText, kDisabled, kHover, style);
        Host host(button);
        QWidget* w = WidgetOf(&button);
        EXPECT_EQ(FocusDots(Picture(w)), 0) << "style " << style << " without focus";
        // A Qt widget has focus only while its window is active, hence the activation before
        // setFocus. Both may take effect only after events are processed, so the test waits before
        // it takes the picture.
        Activate(w);
        w->setFocus();
        ASSERT_TRUE(PumpUntil([&] { return w->hasFocus(); }));
        const int dots = FocusDots(Picture(w));
        if (style == 0)
            EXPECT_GT(dots, 3);
        else
            EXPECT_EQ(dots, 0) << "style " << style;
    }
}

TEST(ButtonsTest, PressedMovesCaptionAndIconByOnePixel) {
    const HICON ok = ::LoadIcon(nullptr, 136u);
    ASSERT_NE(ok, nullptr);
    // The lambda returns void, as ASSERT_EQ needs. A failed assertion leaves only this call, so
    // the second button is still checked.
    auto check = [](CButton& button) {
        Host host(button);
        QWidget* w = WidgetOf(&button);
        const QImage normal = Picture(w);
        Push(button)->setDown(true);
        const QImage pressed = Picture(w);
        int inked = 0;
        // The pixel at (3, 3) must turn up at (4, 4) in the pressed picture, and so on. The bounds
        // leave out three pixels along each edge, because the frame there changes its colours
        // instead of moving.
        for (int y = 3; y < w->height() - 4; ++y)
            for (int x = 3; x < w->width() - 4; ++x) {
                ASSERT_EQ(pressed.pixel(x + 1, y + 1), normal.pixel(x, y)) << x << "," << y;
                inked += normal.pixel(x, y) != Qrgb(kBack);
            }
        // Two blank pictures would pass the shift comparison as well, so a minimum of drawn pixels
        // is required.
        EXPECT_GT(inked, 20);
        EXPECT_NE(EdgeOf(normal), EdgeOf(pressed)); // the frame stays, sunken now
    };
    CColorButton colour(kBack, kText, kDisabled, kHover, 0);
    check(colour);
    CIconButton icon(ok, nullptr, kBack, kText, kDisabled, kHover, 0);
    check(icon);
}

TEST(ButtonsTest, IconAtLeftPlusSixteenCentredAndCaptionRightOfIt) {
    const HICON ok = ::LoadIcon(nullptr, 136u);
    // Style 2 draws no frame while it is not pressed, so the strip left of the icon can be
    // required to be plain background.
    CIconButton button(nullptr, nullptr, kBack, kText, kDisabled, kHover, 2);
    EXPECT_EQ(button.SetIconId(0x10000 | 136), ok); // only the low 16 bits count
    Host host(button, IDOK, "OK");
    QWidget* w = WidgetOf(&button);
    const QImage image = Picture(w);
    // The icon is 32 pixels high; in a button of height 40 it would start at row 4.
    const int top = (w->height() - 32) / 2;
    const QImage part = image.copy(16, top, 32, 32);
    const QImage left = image.copy(0, 0, 16, w->height());
    for (int y = 0; y < left.height(); ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(left.pixel(x, y), Qrgb(kBack)) << "nothing left of the icon";
    // The OK icon is a green disc: its centre and a point inside are green, its corners not.
    EXPECT_EQ(part.pixel(16, 8), qRgb(40, 150, 60));
    EXPECT_EQ(part.pixel(16, 27), qRgb(40, 150, 60));
    EXPECT_EQ(part.pixel(0, 0), Qrgb(kBack));
    EXPECT_EQ(part.pixel(31, 31), Qrgb(kBack));
    // The caption lies right of left + 32, centred in that part.
    int minX = w->width(), maxX = -1;
    // The icon covers columns 16 to 47, so the search for caption pixels starts at 48.
    for (int y = 0; y < w->height(); ++y)
        for (int x = 48; x < w->width(); ++x)
            if (image.pixel(x, y) != Qrgb(kBack))
                minX = std::min(minX, x), maxX = std::max(maxX, x);
    ASSERT_GE(maxX, 0);
    // The caption's area starts at 32, not at 48: for a width of 100 its centre is 66. Two pixels
    // of tolerance allow for the uneven margins of the letters.
    const int centre = (32 + w->width()) / 2;
    EXPECT_LE(std::abs((minX + maxX) / 2 - centre), 2);
    EXPECT_TRUE(CaptionIn(image, QRect(48, 0, w->width() - 48, w->height()), kText));
}

TEST(ButtonsTest, DisabledIconButtonShowsItsDisabledIconOrNone) {
    const HICON ok = ::LoadIcon(nullptr, 136u);
    const HICON program = ::LoadIcon(nullptr, 128u);
    // The first round has no disabled icon: the icon's place must then stay empty instead of
    // falling back to the normal icon.
    for (HICON disabledIcon : {static_cast<HICON>(nullptr), program}) {
        CIconButton button(ok, disabledIcon, kBack, kText, kDisabled, kHover, 0);
        Host host(button, IDOK, "OK");
        button.EnableWindow(FALSE);
        QWidget* w = WidgetOf(&button);
        const QImage image = Picture(w);
        const int top = (w->height() - 32) / 2;
        int inked = 0;
        for (int y = top; y < top + 32; ++y)
            for (int x = 16; x < 48; ++x)
                inked += image.pixel(x, y) != Qrgb(kBack);
        if (disabledIcon)
            EXPECT_GT(inked, 100);
        else
            EXPECT_EQ(inked, 0) << "no icon";
        // This is the point where the enabled icon shows its green disc, so the normal icon must
        // not appear in either round.
        EXPECT_NE(image.pixel(16 + 16, top + 8), qRgb(40, 150, 60));
        // Style 0 has a frame, so the rectangle stops short of the top, right and bottom edges.
        EXPECT_TRUE(CaptionIn(image, QRect(48, 3, w->width() - 52, w->height() - 7), kDisabled));
    }
}

TEST(ButtonsTest, AmpersandUnderlinesTheNextCharacter) {
    // The picture is returned by value, so it outlives the button and dialog that are destroyed on
    // return.
    auto draw = [](const char* caption) {
        CLinkButton link(kBack, kText, kDisabled, kHover);
        Host host(link, 1018, caption);
        return Picture(WidgetOf(&link));
    };
    const QImage plain = draw("ABC");
    const QImage marked = draw("A&BC");
    ASSERT_EQ(plain.size(), marked.size());
    // Same letters at the same places; the only difference is a line under the B.
    int minX = plain.width(), maxX = -1, minY = plain.height(), maxY = -1, letterBottom = -1;
    int letterLeft = plain.width(), letterRight = -1;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x) {
            if (plain.pixel(x, y) != Qrgb(kBack)) {
                letterBottom = std::max(letterBottom, y);
                letterLeft = std::min(letterLeft, x), letterRight = std::max(letterRight, x);
            }
            if (plain.pixel(x, y) != marked.pixel(x, y))
                minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y),
                maxY = std::max(maxY, y);
        }
    ASSERT_GE(maxX, 0) << "no underline drawn";
    EXPECT_LE(maxY - minY, 2) << "a line, not letters";
    // The line may overlap the lowest rows of the letters, but may not start more than three rows
    // above their bottom.
    EXPECT_GE(minY, letterBottom - 3);
    // Under the middle letter: well inside the caption, about a third of its width.
    const int width = letterRight - letterLeft + 1;
    // With letters 30 columns wide, the line must keep more than 6 columns away from either end
    // and be more than 6 wide itself.
    EXPECT_GT(minX, letterLeft + width / 5);
    EXPECT_LT(maxX, letterRight - width / 5);
    EXPECT_GT(maxX - minX + 1, width / 5);
}
