// The window itself: its controls built and placed, their handlers connected, start-up, size,
// closing, the dialogs it opens (the colour dialog, the information box) and its notices. The
// other groups of members live in the frmcolorpicker_*.cpp files that frmcolorpicker.h names.

#include "mainwindow/frmcolorpicker.h"

#include "colormodel/colortables.h"
#include "mainwindow/noticebar.h"
#include "mainwindow/texts.h"
#include "palette/huestrip.h"
#include "resources/artwork.h"
#include "resources/uifont.h"
#include "screenpick/screenpicker.h"
#include "skin/orvikform.h"
#include "surface/colorlabel.h"
#include "surface/picturesurface.h"
#include "surface/screen.h"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QToolTip>

namespace tintwell {

namespace {

// The window's geometry is designed in twips, 15 to a pixel.
QRect twipsRect(int left, int top, int width, int height)
{
    // The label designed at 120, 525 with a size of 510 by 210, for example, lands at pixel 8, 35
    // and is 34 by 14 pixels.
    return QRect(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height));
}

// Hands the widget back, so that creating, placing and storing a control is one expression. The
// position counts from the parent given to the widget's constructor: the same numbers mean another
// spot in Frame1 than in the skin.
template <typename Widget>
Widget* place(Widget* widget, int left, int top, int width, int height)
{
    widget->setGeometry(twipsRect(left, top, width, height));
    return widget;
}

// The skin is one pixel larger each way than the designed window: 617 by 353 pixels against 616 by
// 352. buildControls starts the window at the designed size, and Form_Resize later fits it to the
// skin.
constexpr int kSkinWidth = 9255;
constexpr int kSkinHeight = 5295;
constexpr int kDesignedWidth = 9240;
constexpr int kDesignedHeight = 5280;
constexpr int kRegionCorner = 5;
// The key number Form_KeyDown tests for. It is not a Qt::Key value; the F1 shortcuts pass it in
// themselves.
constexpr int kF1 = 112;

QColor systemWindowColour() { return QApplication::palette().color(QPalette::Base); }

// Gives a widget the background of text entry areas. Text is set along with it because the palette
// pairs Text with Base; keeping the old WindowText could leave captions unreadable in a dark
// colour scheme. Without this the widget would take on the white that the window sets as its own
// background.
void fillWithWindowColour(QWidget* widget)
{
    // Buttons fill with their button colour unless told otherwise.
    widget->setBackgroundRole(QPalette::Window);
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, systemWindowColour());
    palette.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::Text));
    widget->setPalette(palette);
}

ColorValue systemWindowColourValue() { return fromRgb(systemWindowColour().rgb()); }

} // namespace

// The order of the calls matters. The replaceable functions come first, then the controls, then
// the connections that need those controls. Form_Load runs last because it shows the window and
// counts on connected handlers to draw the palette panel.
frmColorPicker::frmColorPicker(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    chooseColor = [](const QColor& initial, QWidget* owner) -> std::optional<QColor> {
        // A dialog of its own each time; the custom colours are kept by Qt for the whole run.
        const QColor chosen = QColorDialog::getColor(initial, owner);
        // A cancelled dialog gives an invalid colour, which becomes an empty optional here.
        if (!chosen.isValid())
            return std::nullopt;
        return chosen;
    };
    showInformation = [this](const QString& title, const QString& text) {
        QMessageBox::information(this, title, text);
    };
    writeClipboard = [](const QString& text) {
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (!clipboard)
            return false;
        clipboard->clear();
        clipboard->setText(text);
        // setText returns nothing, so reading the text back is how a failure is noticed, for
        // instance when another program holds the clipboard.
        return clipboard->text() == text;
    };

    buildControls();
    connectHandlers();
    connectScreenPicker();
    connectCopyMenus();
    connectColourDrags();
    connectWindowPaste();
    describeControls();
    Form_Load();
}

frmColorPicker::~frmColorPicker() = default;

QString frmColorPicker::captionText() { return texts::windowCaption(); }

// Creates the controls with their places and first looks. No handler is connected yet, so the
// values and choices set here run none of them. The web list stays empty until Form_Load fills it.
void frmColorPicker::buildControls()
{
    setWindowTitle(captionText());
    setWindowIcon(QIcon(QPixmap::fromImage(compiledPicture(QStringLiteral(":/icons/tintwell-32.png")))));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    // A compact user-interface font, so that the longest forms fit their boxes. Its Chinese comes
    // from the compiled-in subset, as does that of tooltips and menus.
    useUiHanFallbackForApplication();
    const QFont windowFont = uiFont(QStringLiteral("Arial"), 8);
    setFont(windowFont);
    resize(twipsToPixels(kDesignedWidth), twipsToPixels(kDesignedHeight));

    OrvikForm1 = place(new OrvikForm(this), 0, 0, kSkinWidth, kSkinHeight);
    OrvikForm1->SetRgn(this, kRegionCorner); // rounded from the first showing on
    QWidget* skin = OrvikForm1;
    const QCursor crosshair = crosshairCursor();

    lbGetColor = place(new QLabel(texts::colourLabel(), skin), 120, 525, 510, 210);

    lbColor = place(new PictureSurface(skin), 660, 480, 3900, 645);
    lbColor->setBackColor(kBlack);
    lbColor->setCursor(crosshair);

    // The swatches are children of the large field and lie on top of it. They get only their size
    // here, 8 by 8 pixels; ArrangeSmall gives them their places.
    for (int i = 0; i < 4; ++i) {
        pcSmall[i] = new PictureSurface(lbColor);
        pcSmall[i]->resize(twipsToPixels(120), twipsToPixels(120));
        pcSmall[i]->setReportsBorderPresses(true); // a swatch is too small to miss by its border
        pcSmall[i]->setToolTip(texts::swatchTip(i));
    }
    pcSmall[0]->setBackColor(systemWindowColourValue());
    pcSmall[1]->setBackColor(systemWindowColourValue());
    pcSmall[2]->setBackColor(kWhite);
    pcSmall[3]->setBackColor(kBlack);

    for (int i = 0; i < kSlotCount; ++i) {
        // Slots 0 to 9 stand 24 pixels apart. The last one goes to 4260 instead of the 4275 the
        // step would give, so that its right edge, 4260 + 300 = 4560, meets that of the large
        // field, 660 + 3900.
        const int left = i < 10 ? 675 + 360 * i : 4260;
        lbSlot[i] = place(new ColorLabel(skin), left, 1245, 300, 285);
        lbSlot[i]->setBackColor(systemWindowColourValue());
        lbSlot[i]->setSingleBorder(true);
        lbSlot[i]->setAlignment(Qt::AlignCenter);
        lbSlot[i]->setCaption(QStringLiteral("1"));
        lbSlot[i]->setCursor(crosshair);
        lbSlot[i]->setToolTip(texts::slotTip());
    }

    Frame2 = place(new QWidget(skin), 120, 1650, 4500, 1155);
    fillWithWindowColour(Frame2);
    // In these three arrays index 0 is the upper left group, 1 the upper right and 2 the lower
    // left. A caption, its box and its copy button share one index and must be moved together.
    const std::array<QRect, 3> captionPlaces{twipsRect(90, 270, 600, 285), twipsRect(2280, 280, 585, 285),
                                             twipsRect(90, 770, 645, 330)};
    const std::array<QRect, 3> boxPlaces{twipsRect(585, 225, 1095, 330), twipsRect(2760, 225, 1095, 330),
                                         twipsRect(585, 720, 1095, 330)};
    const std::array<QRect, 3> copyPlaces{twipsRect(1695, 225, 420, 330), twipsRect(3900, 200, 420, 330),
                                          twipsRect(1695, 720, 420, 330)};
    for (int i = 0; i < kTextBoxCount; ++i) {
        lbCol[i] = new ColorLabel(Frame2);
        lbCol[i]->setGeometry(captionPlaces[i]);
        lbCol[i]->setTransparent(true);
        lbCol[i]->setCaption(texts::formCaption(i));
        txCol[i] = createColourBox(i, Frame2);
        txCol[i]->setGeometry(boxPlaces[i]);
        // A QLineEdit otherwise stops at 32767 characters.
        txCol[i]->setMaxLength(std::numeric_limits<int>::max()); // no length limit
        txCol[i]->installEventFilter(this);
        btCopy[i] = new QPushButton(QString::number(i + 1), Frame2);
        btCopy[i]->setGeometry(copyPlaces[i]);
    }
    // Never visible here: its top at 1200 is already below the frame's height of 1155, and it is
    // hidden as well. It still works as the list of web colours, and a change of its current entry
    // runs cbWeb_Click.
    cbWeb = place(new QComboBox(Frame2), 2880, 1200, 1545, 300);
    cbWeb->setEditable(false);
    cbWeb->hide();
    Label2 = place(new QLabel(QStringLiteral("IE:"), Frame2), 2400, 1200, 420, 195);
    Label2->hide();

    Frame1 = place(new QWidget(skin), 120, 2880, 4500, 1515);
    fillWithWindowColour(Frame1);
    const std::array<QRect, 3> channelLabelPlaces{twipsRect(90, 315, 510, 240), twipsRect(2280, 360, 510, 240),
                                                  twipsRect(90, 720, 510, 240)};
    const std::array<QRect, 3> barPlaces{twipsRect(630, 315, 1500, 240), twipsRect(2880, 360, 1500, 240),
                                         twipsRect(630, 720, 1500, 240)};
    // Pure red, green and blue as colour values. Red is the lowest byte, green the next (255 * 256
    // = 65280) and blue the third (255 * 65536 = 16711680), the reverse of the order in a QRgb.
    const std::array<ColorValue, 3> channelStart{255, 65280, 16711680};
    const std::array<const char*, 3> channelNames{"R", "G", "B"};
    const QFont channelFont = uiFont(QStringLiteral("Arial"), 8.25, QFont::Bold);
    for (int i = 0; i < 3; ++i) {
        lbRGB[i] = new ColorLabel(Frame1);
        lbRGB[i]->setGeometry(channelLabelPlaces[i]);
        lbRGB[i]->setBackColor(channelStart[i]);
        lbRGB[i]->setCaption(QString::fromLatin1(channelNames[i]));
        lbRGB[i]->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        lbRGB[i]->setTextColor(Qt::white);
        lbRGB[i]->setFont(channelFont);

        scColor[i] = new QScrollBar(Qt::Horizontal, Frame1);
        scColor[i]->setGeometry(barPlaces[i]);
        // The range is that of one colour channel, so a bar's value can be used as a channel
        // without a further check.
        scColor[i]->setRange(0, 255);
        scColor[i]->setSingleStep(1);
        scColor[i]->setPageStep(16);
        scColor[i]->setTracking(false); // a thumb drag commits on release
        scColor[i]->setValue(0);
    }

    // The group keeps one depth chosen at a time and gives each button its array index as its id.
    m_depthGroup = new QButtonGroup(this);
    const std::array<QRect, 3> depthPlaces{twipsRect(90, 1200, 1395, 240), twipsRect(1680, 1200, 1395, 240),
                                           twipsRect(3360, 1200, 1035, 240)};
    for (int i = 0; i < 3; ++i) {
        opModify[i] = new QRadioButton(texts::depthCaption(i), Frame1);
        opModify[i]->setGeometry(depthPlaces[i]);
        fillWithWindowColour(opModify[i]);
        m_depthGroup->addButton(opModify[i], i);
    }
    // Chosen before connectHandlers runs, so opModify_Click is not called for it.
    opModify[0]->setChecked(true);

    const QFont buttonFont = uiFont(texts::buttonFontFamily(), 9);
    btPick = place(new QPushButton(texts::pickCaption(), skin), 120, 4560, 975, 375);
    btDialog = place(new QPushButton(texts::dialogCaption(), skin), 1560, 4560, 975, 375);
    btExit = place(new QPushButton(texts::exitCaption(), skin), 3120, 4560, 975, 375);
    for (QPushButton* button : {btPick, btDialog, btExit})
        button->setFont(buttonFont);

    pcMain = place(new PictureSurface(skin), 4680, 480, 3900, 3900);
    pcMain->setBackColor(systemWindowColourValue());
    pcMain->setForeColor(fromRgb(QApplication::palette().color(QPalette::Text).rgb()));
    pcMain->setCursor(crosshair);

    pcVertical = place(new PictureSurface(skin), 8715, 480, 330, 3900);
    pcVertical->setPicture(hueStripImage());
    pcVertical->setCursor(crosshair);
    pcVertical->setToolTip(texts::hueStripTip());

    m_viewGroup = new QButtonGroup(this);
    const std::array<QRect, 3> viewPlaces{twipsRect(4755, 4440, 1050, 195), twipsRect(6120, 4440, 1095, 195),
                                          twipsRect(7560, 4440, 1065, 195)};
    for (int i = 0; i < 3; ++i) {
        opPal[i] = new QRadioButton(texts::viewCaption(i), skin);
        opPal[i]->setGeometry(viewPlaces[i]);
        fillWithWindowColour(opPal[i]);
        m_viewGroup->addButton(opPal[i], i);
    }
    // The designed choice; start-up then chooses the standard grid, which draws it.
    opPal[0]->setChecked(true);

    // Across the window along its bottom edge: while a notice shows it lies over the button and
    // view rows, not over the colour controls above them.
    m_noticeBar = new NoticeBar(this, twipsRect(120, 4440, 8925, 780));
}

void frmColorPicker::connectHandlers()
{
    // The controls of an array share one handler, which is told the index. The lambdas must
    // capture i by value: they run long after the loop has ended.
    for (int i = 0; i < 4; ++i)
        connect(pcSmall[i], &PictureSurface::mouseDown, this,
                [this, i](const MouseArgs& args) { pcSmall_MouseDown(i, args); });
    connect(lbColor, &PictureSurface::mouseDown, this, &frmColorPicker::lbColor_MouseDown);
    for (int i = 0; i < kSlotCount; ++i)
        connect(lbSlot[i], &ColorLabel::mouseDown, this,
                [this, i](const MouseArgs& args) { lbSlot_MouseDown(i, args); });
    for (int i = 0; i < kTextBoxCount; ++i) {
        connect(lbCol[i], &ColorLabel::clicked, this, [this, i] { lbCol_Click(i); });
        connect(btCopy[i], &QPushButton::clicked, this, [this, i] { btCopy_Click(i); });
    }
    for (int i = 0; i < 3; ++i) {
        connect(scColor[i], &QScrollBar::valueChanged, this, [this, i] { scColor_Change(i); });
        // toggled also fires for the button that loses the choice, so without the test the handler
        // would run for the old option too. Unlike clicked, it fires for setChecked as well, which
        // Form_Load relies on for the views.
        connect(opModify[i], &QRadioButton::toggled, this, [this, i](bool chosen) {
            if (chosen)
                opModify_Click(i);
        });
        connect(opPal[i], &QRadioButton::toggled, this, [this, i](bool chosen) {
            if (chosen)
                opPal_Click(i);
        });
    }
    connect(cbWeb, &QComboBox::currentIndexChanged, this, &frmColorPicker::cbWeb_Click);
    connect(btPick, &QPushButton::clicked, this, &frmColorPicker::btPick_Click);
    connect(btDialog, &QPushButton::clicked, this, &frmColorPicker::btDialog_Click);
    // The exit button and the skin's own close signal both go through close(), so either way
    // closeEvent does the clean-up.
    connect(btExit, &QPushButton::clicked, this, &QWidget::close);
    connect(pcMain, &PictureSurface::mouseDown, this, &frmColorPicker::pcMain_MouseDown);
    connect(pcMain, &PictureSurface::mouseMove, this, &frmColorPicker::pcMain_MouseMove);
    connect(pcMain, &PictureSurface::mouseUp, this, &frmColorPicker::pcMain_MouseUp);
    pcMain->installEventFilter(this); // a web cell's name on hover
    connect(pcVertical, &PictureSurface::mouseUp, this, &frmColorPicker::pcVertical_MouseUp);
    connect(OrvikForm1, &OrvikForm::UnloadClick, this, &QWidget::close);

    // F1 reaches the window whichever of its controls has the focus, with any shift state: one
    // shortcut for each combination of Shift, Ctrl and Alt, with and without Meta.
    for (int meta = 0; meta < 2; ++meta) {
        // A shortcut fires only for exactly its own modifiers, so a single plain F1 would miss
        // Shift+F1. Here shift takes each value up to the three masks together. Meta has no mask
        // of its own, and the handler gets the same shift with it or without.
        for (int shift = 0; shift <= (kShiftMask | kCtrlMask | kAltMask); ++shift) {
            Qt::KeyboardModifiers modifiers = meta ? Qt::MetaModifier : Qt::NoModifier;
            if (shift & kShiftMask)
                modifiers |= Qt::ShiftModifier;
            if (shift & kCtrlMask)
                modifiers |= Qt::ControlModifier;
            if (shift & kAltMask)
                modifiers |= Qt::AltModifier;
            auto* help = new QShortcut(QKeySequence(QKeyCombination(modifiers, Qt::Key_F1)), this);
            help->setContext(Qt::WindowShortcut);
            connect(help, &QShortcut::activated, this, [this, shift] { Form_KeyDown(kF1, shift); });
        }
    }
}

void frmColorPicker::Form_Load()
{
    // A colour is committed before anything below can ask for one; ShowColors at the end draws
    // from it.
    m_state.setCommitted(kWhite);
    ArrangeSmall();
    // With no screen the window stays where it is. The screen's own origin is added because it
    // need not be 0, 0. On a 1920 by 1080 screen at the origin, the designed 616 by 352 pixels
    // give 652, 364.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect desktop = screen->geometry();
        move(desktop.x() + (desktop.width() - width()) / 2, desktop.y() + (desktop.height() - height()) / 2);
    }
    GetSlots();
    // A string_view need not end in a zero, so its length is passed on. The colour is stored with
    // the entry just added, the last one, which keeps each text and its value together.
    modColor::LoadColorTables([this](std::string_view text, ColorValue value) {
        cbWeb->addItem(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
        cbWeb->setItemData(cbWeb->count() - 1, value, Qt::UserRole);
    });
    // Attached only after the web list is filled, since a refresh selects entries in that list.
    m_state.setView(this);
    // buildControls left view 0 chosen, so this is a real change: toggled fires and opPal_Click(1)
    // draws the grid. Were view 1 chosen already, no signal would come and nothing would be drawn
    // here.
    opPal[1]->setChecked(true);
    show();
    Form_Resize();
    ShowColors(m_state.committed());
    OrvikForm1->setCaption(captionText());
    OrvikForm1->setHwnd(this);
}

void frmColorPicker::ArrangeSmall()
{
    // Lines the swatches up from the right: i = 1 places pcSmall[3] against the right edge and i =
    // 4 places pcSmall[0] leftmost. If the inner area began at 1 and were 258 wide, 8-pixel
    // swatches would start at 251, 243, 235 and 227. The row sits one pixel above the inner area.
    const QRect inner = lbColor->contentsRect();
    for (int i = 1; i <= 4; ++i) {
        PictureSurface* swatch = pcSmall[4 - i];
        swatch->move(inner.left() + inner.width() - i * swatch->width(), inner.top() - 1);
    }
}

void frmColorPicker::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Any change of size leads back to the fixed one, whoever caused it.
    Form_Resize();
}

void frmColorPicker::Form_Resize()
{
    OrvikForm1->move(0, 0);
    // The window is the skin less 5 twips wide and as high as the skin.
    const QSize bound(twipsToPixels(OrvikForm1->width() * kTwipsPerPixel - 5), OrvikForm1->height());
    if (size() != bound) {
        // Changing the size can bring resizeEvent, and so this method, in again. That ends by
        // itself, because the nested call finds the size already equal to bound.
        setFixedSize(bound);
        // Qt ignores a fixed size the window already has, so a size set from outside (the window
        // system, another program) is undone here.
        if (size() != bound)
            resize(bound);
    }
    // Set after the size has settled, and also when the size was right from the start.
    OrvikForm1->SetRgn(this, kRegionCorner);
}

void frmColorPicker::closeEvent(QCloseEvent* event)
{
    // Closing is never refused and asks nothing.
    event->accept();
    Form_Unload();
}

void frmColorPicker::Form_Unload()
{
    // Closing the window ends the program at once, the overlays of a running pick with them.
    m_picker->close();
    // The running pick is closed first, then what is kept for the next one is let go. m_picker is
    // used without a test, so it has to be set before the window can be closed; the constructor
    // calls connectScreenPicker ahead of Form_Load for that.
    m_picker->releaseKept();
    Screen::setMousePointer(Screen::kNormalPointer);
    QCoreApplication::quit();
}

void frmColorPicker::btDialog_Click()
{
    // The dialog opens on the shown colour, which can differ from the committed one. A cancel
    // returns before the state is touched.
    const std::optional<QColor> chosen = chooseColor(QColor(toRgb(m_state.shown())), this);
    // The second test covers a replaced chooseColor that hands back an invalid colour instead of
    // nothing.
    if (!chosen || !chosen->isValid())
        return;
    // rgb() leaves out any alpha, and fromRgb turns the channels into the byte order of a colour
    // value.
    m_state.commit(fromRgb(chosen->rgb()));
}

void frmColorPicker::Form_KeyDown(int keyCode, int shift)
{
    Q_UNUSED(shift);
    if (keyCode == kF1)
        showInformation(texts::informationTitle(), texts::informationText());
}

void frmColorPicker::showNotice(QWidget* near, const QString& text)
{
    Q_UNUSED(near);
    m_noticeBar->showNotice(text);
    // Sent after the bar has been given the text, so a receiver that looks at the bar finds this
    // notice there.
    Q_EMIT noticeShown(text);
}

bool frmColorPicker::eventFilter(QObject* watched, QEvent* event)
{
    // The contrast figures are worked out when the tooltip is asked for, not on every refresh.
    if (watched == lbColor && event->type() == QEvent::ToolTip) {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), contrastTip(), lbColor);
        // True ends the event here; otherwise the field would go on to handle the tooltip request
        // itself.
        return true;
    }
    if (watched == pcMain && event->type() == QEvent::ToolTip) {
        // pos() counts in pcMain's own pixels, which the cell lookup needs, while globalPos()
        // places the tooltip on the screen. Where no cell is named, the tooltip is hidden, so that
        // the name of an earlier cell does not linger.
        const auto* help = static_cast<QHelpEvent*>(event);
        if (!showWebCellName(help->pos(), help->globalPos()))
            QToolTip::hideText();
        return true;
    }
    // Each box is stored in txCol before its filter is installed, so its events are recognised
    // from the first. What colourBoxEvent returns decides whether the box still sees the event.
    for (int i = 0; i < kTextBoxCount; ++i) {
        if (watched == txCol[i])
            return colourBoxEvent(i, event);
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tintwell
