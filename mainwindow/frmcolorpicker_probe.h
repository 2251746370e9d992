#pragma once

// What a test, a benchmark or a fuzz target may read and press in the main window: its controls
// by the names the handlers know them. The window keeps them private; this list is the one way in
// from outside, so a new reach into the window shows up here.

#include "mainwindow/frmcolorpicker.h"

namespace tintwell {

class WindowProbe
{
public:
    WindowProbe() = delete;

    static OrvikForm* OrvikForm1(const frmColorPicker& window) { return window.OrvikForm1; }
    /// The large field: the shown colour, the blend bar drawn across it.
    static PictureSurface* lbColor(const frmColorPicker& window) { return window.lbColor; }
    /// The current and inverse swatches and the two fixed ones (white, black).
    static const std::array<PictureSurface*, 4>& pcSmall(const frmColorPicker& window) { return window.pcSmall; }
    static const std::array<ColorLabel*, kSlotCount>& lbSlot(const frmColorPicker& window) { return window.lbSlot; }
    /// The captions left of the three colour boxes.
    static const std::array<ColorLabel*, kTextBoxCount>& lbCol(const frmColorPicker& window) { return window.lbCol; }
    /// The decimal, hex and channel boxes.
    static const std::array<QLineEdit*, kTextBoxCount>& txCol(const frmColorPicker& window) { return window.txCol; }
    static const std::array<QPushButton*, kTextBoxCount>& btCopy(const frmColorPicker& window) { return window.btCopy; }
    /// The hidden web list.
    static QComboBox* cbWeb(const frmColorPicker& window) { return window.cbWeb; }
    static QLabel* Label2(const frmColorPicker& window) { return window.Label2; }
    static QLabel* lbGetColor(const frmColorPicker& window) { return window.lbGetColor; }
    static QWidget* Frame1(const frmColorPicker& window) { return window.Frame1; }
    static QWidget* Frame2(const frmColorPicker& window) { return window.Frame2; }
    /// The three channel labels.
    static const std::array<ColorLabel*, 3>& lbRGB(const frmColorPicker& window) { return window.lbRGB; }
    /// The red, green and blue bars.
    static const std::array<QScrollBar*, 3>& scColor(const frmColorPicker& window) { return window.scColor; }
    /// The depth options: every value, steps of 8, web-safe steps.
    static const std::array<QRadioButton*, 3>& opModify(const frmColorPicker& window) { return window.opModify; }
    /// The palette views: shade square, standard grid, web grid.
    static const std::array<QRadioButton*, 3>& opPal(const frmColorPicker& window) { return window.opPal; }
    static QPushButton* btPick(const frmColorPicker& window) { return window.btPick; }
    static QPushButton* btDialog(const frmColorPicker& window) { return window.btDialog; }
    static QPushButton* btExit(const frmColorPicker& window) { return window.btExit; }
    /// The palette panel.
    static PictureSurface* pcMain(const frmColorPicker& window) { return window.pcMain; }
    /// The hue strip.
    static PictureSurface* pcVertical(const frmColorPicker& window) { return window.pcVertical; }

    // What the window holds beside its controls.
    static bool PaletteDragging(const frmColorPicker& window) { return window.PaletteDragging; }
    static NoticeBar* noticeBar(const frmColorPicker& window) { return window.noticeBar(); }
    static CopyConfirmation* copyConfirmation(const frmColorPicker& window) { return window.copyConfirmation(); }
    static QString contrastTip(const frmColorPicker& window) { return window.contrastTip(); }
    static ScreenPicker* screenPicker(const frmColorPicker& window) { return window.screenPicker(); }
    static frmScreen* shownOverlay(const frmColorPicker& window) { return window.shownOverlay(); }
    static frmScreen* primaryOverlayWindow(const frmColorPicker& window) { return window.primaryOverlayWindow(); }

    // The handlers a test or benchmark presses directly, where no event of a control leads to
    // them as exactly (a blend drawn between two given colours, a grid redrawn with a given mark,
    // a store of the slots as they show).
    static void ShowGradient(frmColorPicker& window, ColorValue first, ColorValue second)
    {
        window.ShowGradient(first, second);
    }
    static bool ShowGradientPalette(frmColorPicker& window, ColorValue colour)
    {
        return window.ShowGradientPalette(colour);
    }
    static void ShowStandardPalette(frmColorPicker& window, ColorValue mark) { window.ShowStandardPalette(mark); }
    static void ShowWebPalette(frmColorPicker& window, ColorValue mark) { window.ShowWebPalette(mark); }
    static void scColor_Change(frmColorPicker& window, int index) { window.scColor_Change(index); }
    static void pcMain_MouseMove(frmColorPicker& window, const MouseArgs& args) { window.pcMain_MouseMove(args); }
    static void setPaletteDragging(frmColorPicker& window, bool dragging) { window.PaletteDragging = dragging; }
    /// What Enter in colour box index does: its text read and committed.
    static void SetColors(frmColorPicker& window, int index) { window.SetColors(index); }
    static bool SaveSlots(frmColorPicker& window) { return window.SaveSlots(); }
    static void btPick_Click(frmColorPicker& window) { window.btPick_Click(); }
    static void StartScreenPick(frmColorPicker& window) { window.StartScreenPick(); }

    /// The memory slots' and the recent colours' store, as this window reads it.
    static const SlotStore* slotStore(const frmColorPicker& window) { return window.m_slotStore; }
};

} // namespace tintwell
