#pragma once

// The window's own texts. Captions are the ones the person sees; the information box and the
// caption name Tintwell and its makers.
//
// Every text goes through Qt's translation in the context "Tintwell": the source texts are the
// program's own (Chinese captions, some English tips), and translations/tintwell_<language>.ts
// gives each language's (README, "Translations"). A text added here is written the same way,
// QCoreApplication::translate("Tintwell", "..."), with a string literal that lupdate can read.

#include "screenpick/screenapi.h"

#include "colormodel/cssforms.h"

#include <QCoreApplication>
#include <QLocale>
#include <QString>

namespace tintwell::texts {

inline QString colourLabel() { return QCoreApplication::translate("Tintwell", "颜色:"); }

/// "长度:", "进制:", "原色:" for the decimal, hex and channel boxes.
inline QString formCaption(int index)
{
    switch (index) {
    case 0: return QCoreApplication::translate("Tintwell", "长度:");
    case 1: return QCoreApplication::translate("Tintwell", "进制:");
    default: return QCoreApplication::translate("Tintwell", "原色:");
    }
}

/// "24-进制颜色", "16-进制颜色", "网页颜色" for the depth steps 1, 8 and 51.
inline QString depthCaption(int index)
{
    switch (index) {
    case 0: return QCoreApplication::translate("Tintwell", "24-进制颜色");
    case 1: return QCoreApplication::translate("Tintwell", "16-进制颜色");
    default: return QCoreApplication::translate("Tintwell", "网页颜色", "depth: web-safe steps of 51");
    }
}

/// "黑白颜色", "标准颜色", "网页颜色" for the shade square, the standard grid and the web grid.
inline QString viewCaption(int index)
{
    switch (index) {
    case 0: return QCoreApplication::translate("Tintwell", "黑白颜色");
    case 1: return QCoreApplication::translate("Tintwell", "标准颜色");
    default: return QCoreApplication::translate("Tintwell", "网页颜色", "palette view: the named web colours");
    }
}

inline QString pickCaption() { return QCoreApplication::translate("Tintwell", "抓色  "); }
inline QString dialogCaption() { return QCoreApplication::translate("Tintwell", "浏览  "); }
inline QString exitCaption() { return QCoreApplication::translate("Tintwell", "取消  "); }
inline QString buttonFontFamily() { return QStringLiteral(u"宋体"); }

inline QString pickTip() { return QCoreApplication::translate("Tintwell", "从屏幕上取一个颜色"); }
inline QString dialogTip() { return QCoreApplication::translate("Tintwell", "在颜色对话框中选择颜色"); }
inline QString exitTip() { return QCoreApplication::translate("Tintwell", "退出 Tintwell"); }

/// The tooltips of the small swatches over the large field: current, inverse, white, black.
inline QString swatchTip(int index)
{
    switch (index) {
    case 0: return QCoreApplication::translate("Tintwell", "Current color");
    case 1: return QCoreApplication::translate("Tintwell", "Invert color");
    case 2: return QCoreApplication::translate("Tintwell", "White");
    default: return QCoreApplication::translate("Tintwell", "Black");
    }
}

inline QString slotTip()
{
    return QCoreApplication::translate("Tintwell", "Right-click to remember, left-click to retrieve");
}
inline QString hueStripTip() { return QCoreApplication::translate("Tintwell", "Shift + 单击鼠标可获取混合色彩"); }

/// The tooltips of the copy buttons 1, 2, 3: what each one copies.
inline QString copyTip(int index)
{
    switch (index) {
    case 0: return QCoreApplication::translate("Tintwell", "复制十进制值");
    case 1: return QCoreApplication::translate("Tintwell", "复制 #RRGGBB 形式");
    default: return QCoreApplication::translate("Tintwell", "复制 r,g,b 形式");
    }
}
inline QString captionCopyTip()
{
    return QCoreApplication::translate("Tintwell", "单击复制；右键单击可复制为其他形式");
}
inline QString moreFormsHint() { return QCoreApplication::translate("Tintwell", "右键单击可复制为其他形式"); }

/// The confirmation shown after a copy; %1 is the text copied.
inline QString copied(const QString& what) { return QCoreApplication::translate("Tintwell", "已复制 %1").arg(what); }
/// The heading of the context menu with the further forms.
inline QString copyAs() { return QCoreApplication::translate("Tintwell", "复制为"); }
/// The entry of the right-click menu with the colours last picked from the screen.
inline QString recentColours() { return QCoreApplication::translate("Tintwell", "最近的颜色"); }
/// The one, unavailable, entry of "Recent colours" before the first pick.
inline QString noRecentColours() { return QCoreApplication::translate("Tintwell", "(无)"); }

/// The large field's tooltip: the shown colour's WCAG 2 contrast against white and black.
inline QString contrastTip(double againstWhite, ContrastLevel white, double againstBlack, ContrastLevel black)
{
    const auto level = [](ContrastLevel passed) {
        switch (passed) {
        case ContrastLevel::AAA: return QCoreApplication::translate("Tintwell", "AAA");
        case ContrastLevel::AA: return QCoreApplication::translate("Tintwell", "AA");
        case ContrastLevel::AALargeText: return QCoreApplication::translate("Tintwell", "仅大字 AA");
        case ContrastLevel::None: return QCoreApplication::translate("Tintwell", "不合格");
        }
        return QString();
    };
    return QCoreApplication::translate("Tintwell", "对比度 (WCAG 2)\n与白色: %1:1  %2\n与黑色: %3:1  %4")
        .arg(QString::number(againstWhite, 'f', 2), level(white), QString::number(againstBlack, 'f', 2), level(black));
}

/// A colour's CSS name as the window shows it: "steelblue", or "≈ steelblue" for the nearest.
inline QString cssName(std::string_view name, bool exact)
{
    const QString text = QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
    return exact ? text : QStringLiteral("≈ ") + text;
}
/// The line of the large field's tooltip that names the shown colour; %1 is cssName().
inline QString shownColourNameTip(const QString& name)
{
    return QCoreApplication::translate("Tintwell", "CSS 名称: %1").arg(name);
}

// Names and descriptions for screen readers.
inline QString shownColourName() { return QCoreApplication::translate("Tintwell", "显示的颜色"); }
/// The names of the small swatches: current, inverse, white, black.
inline QString swatchName(int index)
{
    switch (index) {
    case 0: return QCoreApplication::translate("Tintwell", "当前颜色");
    case 1: return QCoreApplication::translate("Tintwell", "反色");
    case 2: return QCoreApplication::translate("Tintwell", "白色");
    default: return QCoreApplication::translate("Tintwell", "黑色");
    }
}
/// "记忆颜色 1" to "记忆颜色 11".
inline QString slotName(int number) { return QCoreApplication::translate("Tintwell", "记忆颜色 %1").arg(number); }
inline QString formName(int index)
{
    switch (index) {
    case 0: return QCoreApplication::translate("Tintwell", "十进制值");
    case 1: return QCoreApplication::translate("Tintwell", "十六进制值");
    default: return QCoreApplication::translate("Tintwell", "红,绿,蓝值");
    }
}
/// The channel scroll bars and the labels beside them: red, green, blue.
inline QString channelName(int index)
{
    switch (index) {
    case 0: return QCoreApplication::translate("Tintwell", "红");
    case 1: return QCoreApplication::translate("Tintwell", "绿");
    default: return QCoreApplication::translate("Tintwell", "蓝");
    }
}
inline QString channelSwatchName(int index)
{
    switch (index) {
    case 0: return QCoreApplication::translate("Tintwell", "红色分量");
    case 1: return QCoreApplication::translate("Tintwell", "绿色分量");
    default: return QCoreApplication::translate("Tintwell", "蓝色分量");
    }
}
inline QString formsGroupName() { return QCoreApplication::translate("Tintwell", "颜色值"); }
inline QString channelsGroupName() { return QCoreApplication::translate("Tintwell", "颜色分量与精度"); }
inline QString paletteName() { return QCoreApplication::translate("Tintwell", "调色板"); }
inline QString hueStripName() { return QCoreApplication::translate("Tintwell", "色相条"); }
inline QString closeName() { return QCoreApplication::translate("Tintwell", "关闭"); }
inline QString titleBarName() { return QCoreApplication::translate("Tintwell", "标题栏"); }

inline QString windowCaption()
{
    return QCoreApplication::translate("Tintwell", "Tintwell  (Tintwell Notes https://tintwell.example.org)");
}

inline QString informationTitle() { return QCoreApplication::translate("Tintwell", "Tintwell"); }

inline QString informationText()
{
    return QCoreApplication::translate("Tintwell", "Tintwell %1\n"
                                                   "Tintwell Notes, 2026\n"
                                                   "Written by the Tintwell developers\n"
                                                   "https://tintwell.example.org")
        .arg(QStringLiteral(TINTWELL_VERSION));
}

// Notices for what could not be done; the program goes on. A Chinese sentence with its English
// form in parentheses, as the capture failures are told.
inline QString clipboardFailed()
{
    return QCoreApplication::translate(
        "Tintwell", "无法复制：剪贴板不可用 (The colour was not copied: the clipboard is not available.)");
}
/// A paste into a colour box that was longer than a box takes: how much of it was put in.
inline QString pasteCut(qsizetype pasted, qsizetype kept)
{
    return QCoreApplication::translate("Tintwell",
                                       "粘贴的文字太长，只放入了前 %1 个字符（共 %2 个） (The pasted text was "
                                       "too long: only its first %1 of %2 characters were put in.)")
        .arg(QLocale().toString(kept), QLocale().toString(pasted));
}
/// A pasted colour that the window shows otherwise than written: its alpha left out, or brought
/// into sRGB. Empty when neither.
inline QString pastedColourChanged(bool alphaDropped, bool gamutMapped)
{
    if (alphaDropped && gamutMapped) {
        return QCoreApplication::translate(
            "Tintwell", "粘贴的颜色已去掉透明度，并映射到 sRGB 之内 (The pasted colour's transparency was left out, "
                        "and the colour, outside sRGB, was brought into it.)");
    }
    if (alphaDropped) {
        return QCoreApplication::translate("Tintwell",
                                           "粘贴的颜色已去掉透明度 (The pasted colour's transparency was left out: "
                                           "the colour shows opaque.)");
    }
    if (gamutMapped) {
        return QCoreApplication::translate("Tintwell",
                                           "粘贴的颜色超出 sRGB，已映射到其中最接近的颜色 (The pasted colour lay "
                                           "outside sRGB and was brought into it, to the nearest colour it holds.)");
    }
    return {};
}
/// Ctrl+V outside the colour boxes when the clipboard holds no colour text.
inline QString pasteNoColour()
{
    return QCoreApplication::translate("Tintwell", "剪贴板中没有颜色 (The clipboard holds no colour to paste.)");
}
inline QString slotsNotSaved()
{
    return QCoreApplication::translate(
        "Tintwell", "记忆颜色未能保存：无法写入设置文件 (The memory slot was not stored: the settings "
                    "file could not be written.)");
}
inline QString slotsNotSavedUnreadable()
{
    return QCoreApplication::translate(
        "Tintwell", "记忆颜色未能保存：设置文件不可读，保存会抹去其中的颜色 (The memory slot was not stored: the "
                    "settings file could not be read, and storing would erase the slots it holds.)");
}
inline QString historyNotSaved()
{
    return QCoreApplication::translate(
        "Tintwell", "取到的颜色未能记入最近的颜色：设置文件无法读取或写入 (The picked colour was not kept in the "
                    "recent colours: the settings file could not be read or written.)");
}
inline QString slotsUnreadable()
{
    return QCoreApplication::translate(
        "Tintwell", "无法读取记忆颜色：设置文件不可读 (The stored memory slots could not be read, so they "
                    "show white.)");
}
inline QString shadeSquareFailed()
{
    return QCoreApplication::translate(
        "Tintwell", "无法生成黑白颜色：临时文件失败 (The shade square was not drawn: its temporary file "
                    "failed.)");
}

/// Why a screen pick could not start. Empty for a capture that did not fail.
inline QString captureFailed(CaptureFailure failure)
{
    switch (failure) {
    case CaptureFailure::None:
    case CaptureFailure::Abandoned: return {};
    case CaptureFailure::NoScreen:
    case CaptureFailure::ScreenUnreadable:
        return QCoreApplication::translate("Tintwell",
                                           "无法截取屏幕 (The screen could not be read, so there is nothing to pick "
                                           "from.)");
    case CaptureFailure::PortalMissing:
        return QCoreApplication::translate("Tintwell",
                                           "无法截取屏幕：桌面门户不可用 (The desktop portal is not available, so the "
                                           "screen cannot be captured. It needs xdg-desktop-portal and a backend for "
                                           "this desktop.)");
    case CaptureFailure::PortalRefused:
        return QCoreApplication::translate(
            "Tintwell", "无法截取屏幕：桌面门户拒绝了截图 (The desktop portal refused to capture the "
                        "screen.)");
    case CaptureFailure::StoredRefusal:
        return QCoreApplication::translate(
            "Tintwell",
            "无法截取屏幕：桌面记住了拒绝截图 (The desktop refuses screenshots to Tintwell: it stored a "
            "refusal when it last asked. To be asked again, run: gdbus call --session --dest "
            "org.freedesktop.impl.portal.PermissionStore --object-path /org/freedesktop/impl/portal/PermissionStore "
            "--method org.freedesktop.impl.portal.PermissionStore.DeletePermission screenshot screenshot '')");
    case CaptureFailure::ShareDeclined:
        return QCoreApplication::translate("Tintwell",
                                           "无法截取屏幕：没有允许共享屏幕 (Sharing the screen was not allowed, so "
                                           "there is nothing to pick from. The next pick asks again.)");
    case CaptureFailure::TimedOut:
        return QCoreApplication::translate("Tintwell",
                                           "无法截取屏幕：桌面门户没有及时应答 (The desktop portal did not answer in "
                                           "time, so the screen was not captured.)");
    case CaptureFailure::Unreadable:
        return QCoreApplication::translate("Tintwell",
                                           "无法截取屏幕：无法读取桌面门户的截图 (The picture from the desktop portal "
                                           "could not be read.)");
    }
    return {};
}

} // namespace tintwell::texts
