// The text entry of the three colour boxes: the characters each accepts, Enter that reads the
// typed colour, the selection of the whole text whenever a box gets the focus, pastes cut to a
// length the window can lay out at once, and a pasted colour in any CSS form, in a box or
// anywhere in the window, shown at once.

#include "mainwindow/frmcolorpicker.h"

#include "colormodel/csscolour.h"
#include "mainwindow/refreshstep.h"
#include "mainwindow/texts.h"
#include "surface/picturesurface.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QShortcut>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

namespace tintwell {

namespace {

constexpr std::string_view kAcceptedKeys[kTextBoxCount] = {
    "0123456789",
    "#0123456789abcdefABCDEF",
    "0123456789,",
};

constexpr int kEnterKey = 13;
constexpr int kLastControlKey = 31;

// A colour box. Its text is selected whenever it gets the focus, but the press that gives it the
// focus then puts the caret down and clears that selection; so once that click is over the text is
// selected again, unless the click dragged out a selection of its own. Later clicks in the focused
// box place the caret as usual.
//
// What a person types has no length limit, but a paste does: every colour form is read from its
// first few characters, and a box given megabytes of text would hold the window for seconds as it
// lays them out. A longer paste, by key, menu or the middle button, puts in its leading part, and
// pasteCut tells the window.
class ColourBox : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;

    /// Called when the left click that gave the box the focus is over and selected nothing.
    std::function<void()> focusClickDone;
    /// Called when a paste of this many characters was cut to kPasteLimit.
    std::function<void(qsizetype)> pasteCut;
    /// Offered every pasted text first; true when it took the text as a colour, which then is
    /// not put in.
    std::function<bool(const QString&)> pasteColour;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->matches(QKeySequence::Paste) && !isReadOnly()) {
            pasteFrom(QClipboard::Clipboard);
            return;
        }
        QLineEdit::keyPressEvent(event);
    }
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        // The standard menu, with its Paste (the action connected to paste()) pasting as keys do.
        QMenu* menu = createStandardContextMenu();
        for (QAction* action : menu->actions()) {
            // Qt connects it by name in some versions and by member in others.
            const bool paste = disconnect(action, SIGNAL(triggered()), this, SLOT(paste()))
                               || disconnect(action, &QAction::triggered, this, &QLineEdit::paste);
            if (paste)
                connect(action, &QAction::triggered, this, [this] { pasteFrom(QClipboard::Clipboard); });
        }
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(event->globalPos());
    }
    void focusInEvent(QFocusEvent* event) override
    {
        m_focusedByPress = event->reason() == Qt::MouseFocusReason;
        QLineEdit::focusInEvent(event);
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        m_focusedByPress = false;
        m_inFocusClick = false;
        QLineEdit::focusOutEvent(event);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        m_inFocusClick = std::exchange(m_focusedByPress, false) && event->button() == Qt::LeftButton;
        QLineEdit::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The middle button pastes the selection where the window system has one (X11); one too
        // long for a box is cut here, anything else pasted as the box always does.
        if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection() && !isReadOnly()
            && rect().contains(event->position().toPoint())) {
            const QString selection = QGuiApplication::clipboard()->text(QClipboard::Selection);
            if (pasteColour && pasteColour(selection))
                return;
            if (selection.size() > kPasteLimit) {
                deselect();
                setCursorPosition(cursorPositionAt(event->position().toPoint()));
                pasteText(selection);
                return;
            }
        }
        QLineEdit::mouseReleaseEvent(event);
        if (event->button() != Qt::LeftButton || !std::exchange(m_inFocusClick, false))
            return;
        if (!hasSelectedText() && focusClickDone)
            focusClickDone();
    }

private:
    void pasteFrom(QClipboard::Mode mode) { pasteText(QGuiApplication::clipboard()->text(mode)); }
    void pasteText(const QString& text)
    {
        if (pasteColour && pasteColour(text))
            return;
        if (text.size() <= kPasteLimit) {
            if (!text.isEmpty() || hasSelectedText())
                insert(text);
            return;
        }
        insert(text.left(kPasteLimit));
        if (pasteCut)
            pasteCut(text.size());
    }

    bool m_focusedByPress = false;
    bool m_inFocusClick = false;
};

} // namespace

QLineEdit* frmColorPicker::createColourBox(int index, QWidget* parent)
{
    auto* box = new ColourBox(QStringLiteral("0"), parent);
    box->focusClickDone = [this, index] { SelectAll(index); };
    box->pasteCut = [this, box](qsizetype pasted) { showNotice(box, texts::pasteCut(pasted, kPasteLimit)); };
    box->pasteColour = [this, index](const QString& text) { return pasteColour(index, text); };
    return box;
}

void frmColorPicker::connectWindowPaste()
{
    // A focused colour box takes the paste keys itself; any other control leaves them to this.
    auto* paste = new QShortcut(QKeySequence::Paste, this);
    paste->setContext(Qt::WindowShortcut);
    connect(paste, &QShortcut::activated, this, [this] {
        const QString text = QGuiApplication::clipboard()->text(QClipboard::Clipboard);
        if (!pasteColour(-1, text))
            showNotice(lbColor, texts::pasteNoColour());
    });
}

namespace {

// Whether box index's own reader reads text (condensed) to a colour rather than overflowing.
bool readsInBox(int index, const std::string& text)
{
    try {
        switch (index) {
        case 0: modColor::decimalTextToColor(text); break;
        case 1: modColor::HexTextToColor(text); break;
        default: modColor::RgbTextToColor(text); break;
        }
    } catch (const OverflowError&) {
        return false;
    }
    return true;
}

} // namespace

bool frmColorPicker::pasteColour(int index, const QString& text)
{
    // Colour texts are short; a longer paste is no colour, and is cut as the box cuts it.
    if (text.size() > kPasteLimit)
        return false;
    if (index >= 0) {
        // A text made only of the characters the box takes, and that the box's reader reads
        // without overflowing, is the box's own form, and reads as the box reads it when Enter is
        // pressed: "#abc" in the hex box is red 171, green 12. "#484086ff" overflows that reader
        // (it would read as black), so it is a CSS colour with an alpha.
        const std::string_view accepted = kAcceptedKeys[index];
        const QString condensed = Condense(text);
        const bool ownKeys = std::all_of(condensed.begin(), condensed.end(), [accepted](QChar ch) {
            return ch.unicode() < 128 && accepted.find(static_cast<char>(ch.unicode())) != std::string_view::npos;
        });
        if (ownKeys && readsInBox(index, condensed.toLatin1().toStdString()))
            return false;
    }
    const QByteArray utf8 = text.toUtf8();
    const std::optional<CssColourReading> reading =
        readCssColour(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
    if (!reading)
        return false;
    m_state.commit(reading->colour);
    if (index >= 0)
        SelectAll(index);
    const QString changed = texts::pastedColourChanged(reading->alphaDropped, reading->gamutMapped);
    if (!changed.isEmpty())
        showNotice(index >= 0 ? static_cast<QWidget*>(txCol[index]) : lbColor, changed);
    return true;
}

QString frmColorPicker::Condense(const QString& text)
{
    QString condensed = text;
    condensed.remove(QLatin1Char(' '));
    return condensed;
}

void frmColorPicker::SetColors(int index)
{
    // Text beyond Latin-1 cannot be part of a number; it reads as a character that ends one.
    const QByteArray text = Condense(txCol[index]->text()).toLatin1();
    const std::string_view view(text.constData(), static_cast<std::size_t>(text.size()));
    // A text that overflows reads as black.
    ColorValue read = 0;
    runStep([&] {
        switch (index) {
        case 0: read = modColor::decimalTextToColor(view); break;
        case 1: read = modColor::HexTextToColor(view); break;
        default: read = modColor::RgbTextToColor(view); break;
        }
    });
    m_state.commit(read);
}

void frmColorPicker::SelectAll(int index)
{
    txCol[index]->setSelection(0, static_cast<int>(txCol[index]->text().size()));
}

void frmColorPicker::txCol_KeyPress(int index, int& keyCode)
{
    if (keyCode == kEnterKey) {
        SetColors(index);
        SelectAll(index);
        return;
    }
    if (keyCode <= kLastControlKey)
        return;
    const std::string_view accepted = kAcceptedKeys[index];
    if (keyCode > 127 || accepted.find(static_cast<char>(keyCode)) == std::string_view::npos)
        keyCode = 0;
}

void frmColorPicker::txCol_GotFocus(int index) { SelectAll(index); }

bool frmColorPicker::colourBoxEvent(int index, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        txCol_GotFocus(index);
    } else if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            int code = kEnterKey;
            txCol_KeyPress(index, code);
            return true;
        }
        // Keys that type no character (arrows, Delete, Home) and control characters
        // (Backspace, the clipboard shortcuts) go to the box unfiltered.
        const QString typed = key->text();
        if (typed.isEmpty() || (key->modifiers() & Qt::ControlModifier))
            return false;
        for (const QChar ch : typed) {
            if (!ch.isPrint())
                return false;
        }
        for (const QChar ch : typed) {
            int code = ch.unicode();
            txCol_KeyPress(index, code);
            if (code == 0)
                return true; // swallowed
        }
    }
    return false;
}

} // namespace tintwell
