#pragma once

// The main window: every display element of the colour, the controls that take a colour in, the
// palette panel, the memory slots and the screen pick button.
//
// The colour it shows and commits lives in a ColourState; the window draws what the state's
// refresh decides (it is the state's ColourView) and hands a person's input to it. The refresh
// moves the bars and the hidden web list itself, silently; a person's move of a bar or choice in
// the list reaches the state through the handlers, which read the controls' current values.

#include "colormodel/modcolor.h"
#include "palette/grids.h"
#include "state/colourstate.h"
#include "state/slotstore.h"
#include "surface/mouseargs.h"

#include <QColor>
#include <QImage>
#include <QWidget>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QButtonGroup;
class QComboBox;
class QMenu;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QTimer;

namespace tintwell {

class ColorLabel;
class NoticeBar;
class ColourDragSource;
class CopyConfirmation;
class OrvikForm;
class PictureSurface;
class ScreenPicker;
class frmScreen;

inline constexpr int kTextBoxCount = 3;
/// The most characters a paste puts into a colour box; typing has no limit.
inline constexpr qsizetype kPasteLimit = 1024;

class frmColorPicker : public QWidget, private ColourView
{
    Q_OBJECT

public:
    /// Builds the window and runs the start-up sequence, which shows it.
    explicit frmColorPicker(QWidget* parent = nullptr);
    ~frmColorPicker() override;

    /// The committed and shown colour and the depth, which the window renders.
    ColourState& state() { return m_state; }
    const ColourState& state() const { return m_state; }

    /// Stand-ins for the modal dialogs and the clipboard, so that they can be replaced where no
    /// person is there to answer (tests, benchmarks).
    std::function<std::optional<QColor>(const QColor& initial, QWidget* parent)> chooseColor;
    std::function<void(const QString& title, const QString& text)> showInformation;
    std::function<bool(const QString& text)> writeClipboard;

    /// How long the hidden overlays and the capture buffers are kept after a pick, so that the
    /// next pick shows at once; then they are let go. Five minutes unless set.
    void setOverlayKeepTime(std::chrono::milliseconds time);

    /// The window's caption, drawn by the skin.
    static QString captionText();

    /// Tells the person of a failure they must know about: text shows in the window's notice
    /// bar, over the bottom rows, until a click on it or their next press or key in the window.
    /// near is the control the failure concerns; every notice shows in the same bar. This is the
    /// one way the window tells of a failure.
    void showNotice(QWidget* near, const QString& text);

Q_SIGNALS:
    /// A notice was shown to the person: something could not be done.
    void noticeShown(const QString& text);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A colour or colour text dropped on the window (frmcolorpicker_dragdrop.cpp).
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Tests, benchmarks and fuzz targets read and press the controls through it, and only it.
    friend class WindowProbe;

    // The controls, named as the handlers know them.
    OrvikForm* OrvikForm1 = nullptr;
    PictureSurface* lbColor = nullptr;
    std::array<PictureSurface*, 4> pcSmall{};
    std::array<ColorLabel*, kSlotCount> lbSlot{};
    std::array<ColorLabel*, kTextBoxCount> lbCol{};
    std::array<QLineEdit*, kTextBoxCount> txCol{};
    std::array<QPushButton*, kTextBoxCount> btCopy{};
    QComboBox* cbWeb = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* lbGetColor = nullptr;
    QWidget* Frame1 = nullptr;
    QWidget* Frame2 = nullptr;
    std::array<ColorLabel*, 3> lbRGB{};
    std::array<QScrollBar*, 3> scColor{};
    std::array<QRadioButton*, 3> opModify{};
    std::array<QRadioButton*, 3> opPal{};
    QPushButton* btPick = nullptr;
    QPushButton* btDialog = nullptr;
    QPushButton* btExit = nullptr;
    PictureSurface* pcMain = nullptr;
    PictureSurface* pcVertical = nullptr;

    /// Set from a press on the palette panel until the release.
    bool PaletteDragging = false;

    // The display refresh, the handlers that re-enter it and the depth options
    // (frmcolorpicker_refresh.cpp).
    void ShowColors(ColorValue colour);
    void scColor_Change(int index);
    void cbWeb_Click();
    void opModify_Click(int index);

    // Text entry in the three colour boxes (frmcolorpicker_textentry.cpp).
    void SetColors(int index);
    static QString Condense(const QString& text);
    void SelectAll(int index);
    void txCol_KeyPress(int index, int& keyCode);
    void txCol_GotFocus(int index);

    // The swatches, the large field and the blend drawn across it (frmcolorpicker_blend.cpp).
    void pcSmall_MouseDown(int index, const MouseArgs& args);
    void lbColor_MouseDown(const MouseArgs& args);
    void ShowGradient(ColorValue first, ColorValue second);

    // Copying, in the three forms and in further ones, and what a copy shows
    // (frmcolorpicker_copy.cpp).
    void btCopy_Click(int index);
    void lbCol_Click(int index);
    /// Opens the "Copy as" menu for the shown colour at a global position, beside near; the
    /// menu is non-modal and deletes itself when closed.
    QMenu* showCopyMenu(QWidget* near, const QPoint& globalPos);
    /// Puts text on the clipboard; confirms it beside near, or tells near that it failed.
    bool copyText(QWidget* near, const QString& text);
    /// The short confirmation after a copy.
    CopyConfirmation* copyConfirmation() const { return m_copyConfirmation; }
    /// The large field's tooltip: the shown colour's contrast against white and black.
    QString contrastTip() const;

    // The palette panel, its three views and the hue strip (frmcolorpicker_palette.cpp).
    void opPal_Click(int index);
    void ShowStandardPalette(ColorValue mark);
    void ShowWebPalette(ColorValue mark);
    void pcMain_MouseDown(const MouseArgs& args);
    void pcMain_MouseMove(const MouseArgs& args);
    void pcMain_MouseUp(const MouseArgs& args);
    void pcVertical_MouseUp(const MouseArgs& args);
    /// Renders the shade square through a temporary bitmap file. Returns false, leaving the panel
    /// as it was, when the file cannot be created, written, read back or removed.
    bool ShowGradientPalette(ColorValue colour);

    // Memory slots, as their store holds them (frmcolorpicker_slots.cpp).
    void GetSlots();
    /// Writes all eleven slots as they show, replacing the store as a whole; false when the store
    /// cannot be written.
    bool SaveSlots();
    /// Stores colour in slot index: re-reads the store, takes over the slots another instance
    /// stored since, and writes all eleven with only this one changed. The slot shows colour
    /// whatever happens; false when the store cannot be written.
    bool storeSlot(int index, ColorValue colour);
    void lbSlot_MouseDown(int index, const MouseArgs& args);

    // Screen picking (frmcolorpicker_pick.cpp).
    void btPick_Click();
    void StartScreenPick();
    /// The pick: its overlays, aim and keyboard.
    ScreenPicker* screenPicker() const { return m_picker; }
    /// The primary monitor's overlay while a pick shows it, else null.
    frmScreen* shownOverlay() const;
    /// The primary monitor's overlay window, shown or kept hidden for the next pick; null before
    /// the first pick and once it has been let go.
    frmScreen* primaryOverlayWindow() const;

    // Window handling and the dialogs the window opens (frmcolorpicker.cpp).
    void ArrangeSmall();
    void Form_KeyDown(int keyCode, int shift);
    void btDialog_Click();

    /// The bar that shows the notices.
    NoticeBar* noticeBar() const { return m_noticeBar; }

    // What the refresh draws (frmcolorpicker_refresh.cpp).
    void showShown(ColorValue shown) override;
    void moveBar(int index, int value) override;
    void showForms(ColorValue shown) override;
    void showSwatches(ColorValue current, std::optional<ColorValue> inverse) override;
    void selectWebEntry(int index) override;
    void markWebColour(ColorValue committed) override;
    void markStandardColour(ColorValue committed) override;

    // frmcolorpicker.cpp
    void buildControls();
    void connectHandlers();
    void Form_Load();
    void Form_Resize();
    void Form_Unload();
    // frmcolorpicker_textentry.cpp
    /// A colour box whose whole text is selected again once the click that gave it the focus is
    /// over, unless that click selected text itself.
    QLineEdit* createColourBox(int index, QWidget* parent);
    /// What the event filter does with an event of txCol[index]: true when it is swallowed.
    bool colourBoxEvent(int index, QEvent* event);
    /// Ctrl+V and Shift+Insert outside the colour boxes paste a colour into the window.
    void connectWindowPaste();
    /// A pasted text that is a whole colour, in box index (-1: outside the boxes), is committed
    /// and shown; true then. A text in that box's own form, or no colour, is left to paste as text.
    bool pasteColour(int index, const QString& text);
    // frmcolorpicker_copy.cpp
    void connectCopyMenus();
    // frmcolorpicker_accessibility.cpp
    void describeControls();
    /// Tells screen readers the colour a field, swatch or slot now shows ("#FF8000").
    static void describeColour(QWidget* widget, ColorValue colour);
    /// Tells screen readers the large field's colour and its CSS name ("#4682B4 steelblue",
    /// "#4782B4 ≈ steelblue").
    void describeShownColour(ColorValue shown);
    /// The web grid cell under pos (pcMain's pixels) names its colour, when the web view shows.
    bool showWebCellName(const QPoint& pos, const QPoint& globalPos);
    // frmcolorpicker_pick.cpp
    void connectScreenPicker();
    void screenPickEnded();
    // frmcolorpicker_dragdrop.cpp
    /// Lets the large field, the swatches and the slots be dragged away as colours, and the window
    /// take dropped ones.
    void connectColourDrags();
    // frmcolorpicker_history.cpp
    /// Keeps a colour taken by a pick at the front of the recent colours, or tells why it could
    /// not.
    void rememberPick(ColorValue colour);
    /// Adds "Recent colours" to a right-click menu: a swatch and #RRGGBB for each colour last
    /// picked, newest first; choosing one commits and shows it.
    void addRecentColours(QMenu* menu);

    ColourState m_state;
    // The last drawings of the two grids on the palette panel, so that a moved mark redraws only
    // the outlines that change.
    GridMemo m_standardGrid;
    GridMemo m_webGrid;
    ScreenPicker* m_picker = nullptr;
    // What a cancelled pick brings back.
    struct BeforePick
    {
        ColorValue committed = kWhite;
        ColorValue shown = kWhite;
        QImage field;
        bool pickHadFocus = false;
    } m_beforePick;
    NoticeBar* m_noticeBar = nullptr;
    SlotStore* m_slotStore = nullptr;
    CopyConfirmation* m_copyConfirmation = nullptr;
    ColourDragSource* m_dragSource = nullptr;
    QButtonGroup* m_depthGroup = nullptr;
    QButtonGroup* m_viewGroup = nullptr;
};

} // namespace tintwell
