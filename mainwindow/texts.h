#pragma once

// The window's own texts. Captions are the ones the person sees; the information box and the
// caption name Tintwell and its makers.

#include "screenpick/screenapi.h"

#include <QString>

namespace tintwell::texts {

inline QString ColourLabel() { return QStringLiteral(u"颜色:"); }

/// "长度:", "进制:", "原色:" for the decimal, hex and channel boxes.
inline QString FormCaption(int index)
{
    switch (index) {
    case 0: return QStringLiteral(u"长度:");
    case 1: return QStringLiteral(u"进制:");
    default: return QStringLiteral(u"原色:");
    }
}

/// "24-进制颜色", "16-进制颜色", "网页颜色" for the depth steps 1, 8 and 51.
inline QString DepthCaption(int index)
{
    switch (index) {
    case 0: return QStringLiteral(u"24-进制颜色");
    case 1: return QStringLiteral(u"16-进制颜色");
    default: return QStringLiteral(u"网页颜色");
    }
}

/// "黑白颜色", "标准颜色", "网页颜色" for the shade square, the standard grid and the web grid.
inline QString ViewCaption(int index)
{
    switch (index) {
    case 0: return QStringLiteral(u"黑白颜色");
    case 1: return QStringLiteral(u"标准颜色");
    default: return QStringLiteral(u"网页颜色");
    }
}

inline QString PickCaption() { return QStringLiteral(u"抓色  "); }
inline QString DialogCaption() { return QStringLiteral(u"浏览  "); }
inline QString ExitCaption() { return QStringLiteral(u"取消  "); }
inline QString ButtonFontFamily() { return QStringLiteral(u"宋体"); }

inline QString SlotTip() { return QStringLiteral("Right-click to remember, left-click to retrieve"); }
inline QString HueStripTip() { return QStringLiteral(u"Shift + 单击鼠标可获取混合色彩"); }

inline QString WindowCaption()
{
    return QStringLiteral("Tintwell  (Tintwell Notes https://tintwell.example.org)");
}

inline QString InformationTitle() { return QStringLiteral("Tintwell"); }

inline QString InformationText()
{
    return QStringLiteral("Tintwell " TINTWELL_VERSION "\n"
                          "Tintwell Notes, 2026\n"
                          "Written by the Tintwell developers\n"
                          "https://tintwell.example.org");
}

// Notices for what could not be done; the program goes on. A Chinese sentence with its English
// form in parentheses, as the capture failures are told.
inline QString ClipboardFailed()
{
    return QStringLiteral(u"无法复制：剪贴板不可用 (The colour was not copied: the clipboard is not available.)");
}
inline QString SlotsNotSaved()
{
    return QStringLiteral(u"记忆颜色未能保存：无法写入设置文件 (The memory slot was not stored: the settings "
                          u"file could not be written.)");
}
inline QString SlotsUnreadable()
{
    return QStringLiteral(u"无法读取记忆颜色：设置文件不可读 (The stored memory slots could not be read, so they "
                          u"show white.)");
}
inline QString ShadeSquareFailed()
{
    return QStringLiteral(u"无法生成黑白颜色：临时文件失败 (The shade square was not drawn: its temporary file "
                          u"failed.)");
}

/// Why a screen pick could not start. Empty for a capture that did not fail.
inline QString CaptureFailed(ScreenAPI::CaptureFailure failure)
{
    using ScreenAPI::CaptureFailure;
    switch (failure) {
    case CaptureFailure::None:
    case CaptureFailure::Abandoned:
        return {};
    case CaptureFailure::NoScreen:
    case CaptureFailure::ScreenUnreadable:
        return QStringLiteral(u"无法截取屏幕 (The screen could not be read, so there is nothing to pick "
                              u"from.)");
    case CaptureFailure::PortalMissing:
        return QStringLiteral(u"无法截取屏幕：桌面门户不可用 (The desktop portal is not available, so the "
                              u"screen cannot be captured. It needs xdg-desktop-portal and a backend for "
                              u"this desktop.)");
    case CaptureFailure::PortalRefused:
        return QStringLiteral(u"无法截取屏幕：桌面门户拒绝了截图 (The desktop portal refused to capture the "
                              u"screen.)");
    case CaptureFailure::TimedOut:
        return QStringLiteral(u"无法截取屏幕：桌面门户没有及时应答 (The desktop portal did not answer in "
                              u"time, so the screen was not captured.)");
    case CaptureFailure::Unreadable:
        return QStringLiteral(u"无法截取屏幕：无法读取桌面门户的截图 (The picture from the desktop portal "
                              u"could not be read.)");
    }
    return {};
}

} // namespace tintwell::texts
