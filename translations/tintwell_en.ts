<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>Tintwell</name>
    <message>
        <source>颜色:</source>
        <translation>Colour</translation>
    </message>
    <message>
        <source>长度:</source>
        <translation>Dec:</translation>
    </message>
    <message>
        <source>进制:</source>
        <translation>Hex:</translation>
    </message>
    <message>
        <source>原色:</source>
        <translation>RGB:</translation>
    </message>
    <message>
        <source>24-进制颜色</source>
        <translation>24-bit colour</translation>
    </message>
    <message>
        <source>16-进制颜色</source>
        <translation>16-bit colour</translation>
    </message>
    <message>
        <source>网页颜色</source>
        <comment>depth: web-safe steps of 51</comment>
        <translation>Websafe</translation>
    </message>
    <message>
        <source>黑白颜色</source>
        <translation>Shades</translation>
    </message>
    <message>
        <source>标准颜色</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>网页颜色</source>
        <comment>palette view: the named web colours</comment>
        <translation>Web</translation>
    </message>
    <message>
        <source>抓色  </source>
        <translation>Pick</translation>
    </message>
    <message>
        <source>浏览  </source>
        <translation>Dialog…</translation>
    </message>
    <message>
        <source>取消  </source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>从屏幕上取一个颜色</source>
        <translation>Pick a colour from the screen</translation>
    </message>
    <message>
        <source>在颜色对话框中选择颜色</source>
        <translation>Choose a colour in the colour dialog</translation>
    </message>
    <message>
        <source>退出 Tintwell</source>
        <translation>Quit Tintwell</translation>
    </message>
    <message>
        <source>Current color</source>
        <translation>Current colour</translation>
    </message>
    <message>
        <source>Invert color</source>
        <translation>Inverse colour</translation>
    </message>
    <message>
        <source>White</source>
        <translation>White</translation>
    </message>
    <message>
        <source>Black</source>
        <translation>Black</translation>
    </message>
    <message>
        <source>Right-click to remember, left-click to retrieve</source>
        <translation>Right-click to remember, left-click to retrieve</translation>
    </message>
    <message>
        <source>Shift + 单击鼠标可获取混合色彩</source>
        <translation>Shift+click: blend from the current colour to this hue</translation>
    </message>
    <message>
        <source>复制十进制值</source>
        <translation>Copy the decimal value</translation>
    </message>
    <message>
        <source>复制 #RRGGBB 形式</source>
        <translation>Copy the #RRGGBB form</translation>
    </message>
    <message>
        <source>复制 r,g,b 形式</source>
        <translation>Copy the r,g,b form</translation>
    </message>
    <message>
        <source>单击复制；右键单击可复制为其他形式</source>
        <translation>Click to copy; right-click to copy in other forms</translation>
    </message>
    <message>
        <source>右键单击可复制为其他形式</source>
        <translation>Right-click to copy in other forms</translation>
    </message>
    <message>
        <source>已复制 %1</source>
        <translation>Copied %1</translation>
    </message>
    <message>
        <source>复制为</source>
        <translation>Copy as</translation>
    </message>
    <message>
        <source>AAA</source>
        <translation>AAA</translation>
    </message>
    <message>
        <source>AA</source>
        <translation>AA</translation>
    </message>
    <message>
        <source>仅大字 AA</source>
        <translation>AA for large text only</translation>
    </message>
    <message>
        <source>不合格</source>
        <translation>fails</translation>
    </message>
    <message>
        <source>对比度 (WCAG 2)
与白色: %1:1  %2
与黑色: %3:1  %4</source>
        <translation>Contrast (WCAG 2)
against white: %1:1  %2
against black: %3:1  %4</translation>
    </message>
    <message>
        <source>显示的颜色</source>
        <translation>Shown colour</translation>
    </message>
    <message>
        <source>当前颜色</source>
        <translation>Current colour</translation>
    </message>
    <message>
        <source>反色</source>
        <translation>Inverse colour</translation>
    </message>
    <message>
        <source>白色</source>
        <translation>White</translation>
    </message>
    <message>
        <source>黑色</source>
        <translation>Black</translation>
    </message>
    <message>
        <source>记忆颜色 %1</source>
        <translation>Memory slot %1</translation>
    </message>
    <message>
        <source>十进制值</source>
        <translation>Decimal value</translation>
    </message>
    <message>
        <source>十六进制值</source>
        <translation>Hex value</translation>
    </message>
    <message>
        <source>红,绿,蓝值</source>
        <translation>Red, green, blue values</translation>
    </message>
    <message>
        <source>红</source>
        <translation>Red</translation>
    </message>
    <message>
        <source>绿</source>
        <translation>Green</translation>
    </message>
    <message>
        <source>蓝</source>
        <translation>Blue</translation>
    </message>
    <message>
        <source>红色分量</source>
        <translation>Red channel</translation>
    </message>
    <message>
        <source>绿色分量</source>
        <translation>Green channel</translation>
    </message>
    <message>
        <source>蓝色分量</source>
        <translation>Blue channel</translation>
    </message>
    <message>
        <source>颜色值</source>
        <translation>Colour values</translation>
    </message>
    <message>
        <source>颜色分量与精度</source>
        <translation>Channels and depth</translation>
    </message>
    <message>
        <source>调色板</source>
        <translation>Palette</translation>
    </message>
    <message>
        <source>色相条</source>
        <translation>Hue strip</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Tintwell  (Tintwell Notes https://tintwell.example.org)</source>
        <translation>Tintwell  (Tintwell Notes https://tintwell.example.org)</translation>
    </message>
    <message>
        <source>Tintwell</source>
        <translation>Tintwell</translation>
    </message>
    <message>
        <source>Tintwell %1
Tintwell Notes, 2026
Written by the Tintwell developers
https://tintwell.example.org</source>
        <translation>Tintwell %1
Tintwell Notes, 2026
Written by the Tintwell developers
https://tintwell.example.org</translation>
    </message>
    <message>
        <source>Tintwell - a colour picker for web and desktop developers.
Shows one colour as decimal, #RRGGBB and r,g,b; takes colours from the screen, palettes, a shade square, a hue strip and eleven memory slots.</source>
        <translation>Tintwell - a colour picker for web and desktop developers.
Shows one colour as decimal, #RRGGBB and r,g,b; takes colours from the screen, palettes, a shade square, a hue strip and eleven memory slots.</translation>
    </message>
    <message>
        <source>Try &apos;tintwell --help&apos;.</source>
        <translation>Try &apos;tintwell --help&apos;.</translation>
    </message>
    <message>
        <source>unexpected argument &apos;%1&apos;; Tintwell takes no files or colours on the command line.</source>
        <translation>unexpected argument &apos;%1&apos;; Tintwell takes no files or colours on the command line.</translation>
    </message>
    <message>
        <source>标题栏</source>
        <translation>Title bar</translation>
    </message>
    <message>
        <source>无法复制：剪贴板不可用 (The colour was not copied: the clipboard is not available.)</source>
        <translation>The colour was not copied: the clipboard is not available.</translation>
    </message>
    <message>
        <source>记忆颜色未能保存：无法写入设置文件 (The memory slot was not stored: the settings file could not be written.)</source>
        <translation>The memory slot was not stored: the settings file could not be written.</translation>
    </message>
    <message>
        <source>无法读取记忆颜色：设置文件不可读 (The stored memory slots could not be read, so they show white.)</source>
        <translation>The stored memory slots could not be read, so they show white.</translation>
    </message>
    <message>
        <source>无法生成黑白颜色：临时文件失败 (The shade square was not drawn: its temporary file failed.)</source>
        <translation>The shade square was not drawn: its temporary file failed.</translation>
    </message>
    <message>
        <source>无法截取屏幕 (The screen could not be read, so there is nothing to pick from.)</source>
        <translation>The screen could not be read, so there is nothing to pick from.</translation>
    </message>
    <message>
        <source>无法截取屏幕：桌面门户不可用 (The desktop portal is not available, so the screen cannot be captured. It needs xdg-desktop-portal and a backend for this desktop.)</source>
        <translation>The desktop portal is not available, so the screen cannot be captured. It needs xdg-desktop-portal and a backend for this desktop.</translation>
    </message>
    <message>
        <source>无法截取屏幕：桌面门户拒绝了截图 (The desktop portal refused to capture the screen.)</source>
        <translation>The desktop portal refused to capture the screen.</translation>
    </message>
    <message>
        <source>无法截取屏幕：桌面门户没有及时应答 (The desktop portal did not answer in time, so the screen was not captured.)</source>
        <translation>The desktop portal did not answer in time, so the screen was not captured.</translation>
    </message>
    <message>
        <source>无法截取屏幕：无法读取桌面门户的截图 (The picture from the desktop portal could not be read.)</source>
        <translation>The picture from the desktop portal could not be read.</translation>
    </message>
    <message>
        <source>Pick a colour from the screen at once, without the main window, and print it on standard output as one line. Move the pointer or the arrow keys (Shift: 10 pixels) and click, or press Enter or Space, to take the colour; Escape takes none. The pixel is printed as the screen shows it: the depth options of the window do not apply. Exit status: 0 after a pick, 1 after Escape, 2 when the screen cannot be captured (the reason on standard error).</source>
        <translation>Pick a colour from the screen at once, without the main window, and print it on standard output as one line. Move the pointer or the arrow keys (Shift: 10 pixels) and click, or press Enter or Space, to take the colour; Escape takes none. The pixel is printed as the screen shows it: the depth options of the window do not apply. Exit status: 0 after a pick, 1 after Escape, 2 when the screen cannot be captured (the reason on standard error).</translation>
    </message>
    <message>
        <source>format</source>
        <translation>format</translation>
    </message>
    <message>
        <source>unknown format &apos;%1&apos; for --format; use one of: %2.</source>
        <translation>unknown format &apos;%1&apos; for --format; use one of: %2.</translation>
    </message>
    <message>
        <source>无法截取屏幕：桌面记住了拒绝截图 (The desktop refuses screenshots to Tintwell: it stored a refusal when it last asked. To be asked again, run: gdbus call --session --dest org.freedesktop.impl.portal.PermissionStore --object-path /org/freedesktop/impl/portal/PermissionStore --method org.freedesktop.impl.portal.PermissionStore.DeletePermission screenshot screenshot &apos;&apos;)</source>
        <translation>The desktop refuses screenshots to Tintwell: it stored a refusal when it last asked. To be asked again, run: gdbus call --session --dest org.freedesktop.impl.portal.PermissionStore --object-path /org/freedesktop/impl/portal/PermissionStore --method org.freedesktop.impl.portal.PermissionStore.DeletePermission screenshot screenshot &apos;&apos;</translation>
    </message>
    <message>
        <source>无法截取屏幕：没有允许共享屏幕 (Sharing the screen was not allowed, so there is nothing to pick from. The next pick asks again.)</source>
        <translation>Sharing the screen was not allowed, so there is nothing to pick from. The next pick asks again.</translation>
    </message>
    <message>
        <source>记忆颜色未能保存：设置文件不可读，保存会抹去其中的颜色 (The memory slot was not stored: the settings file could not be read, and storing would erase the slots it holds.)</source>
        <translation>The memory slot was not stored: the settings file could not be read, and storing would erase the slots it holds.</translation>
    </message>
    <message>
        <source>粘贴的文字太长，只放入了前 %1 个字符（共 %2 个） (The pasted text was too long: only its first %1 of %2 characters were put in.)</source>
        <translation>The pasted text was too long: only its first %1 of %2 characters were put in.</translation>
    </message>
    <message>
        <source>最近的颜色</source>
        <translation>Recent colours</translation>
    </message>
    <message>
        <source>(无)</source>
        <translation>(none)</translation>
    </message>
    <message>
        <source>取到的颜色未能记入最近的颜色：设置文件无法读取或写入 (The picked colour was not kept in the recent colours: the settings file could not be read or written.)</source>
        <translation>The picked colour was not kept in the recent colours: the settings file could not be read or written.</translation>
    </message>
    <message>
        <source>Print the colours last picked from the screen (with the window&apos;s pick or --pick), at most 50, one a line, newest first, in the format --format names, and end; nothing when there are none. Exit status: 0, or 2 when the settings file cannot be read or the colours cannot be written.</source>
        <translation>Print the colours last picked from the screen (with the window&apos;s pick or --pick), at most 50, one a line, newest first, in the format --format names, and end; nothing when there are none. Exit status: 0, or 2 when the settings file cannot be read or the colours cannot be written.</translation>
    </message>
    <message>
        <source>--pick and --history cannot be given together.</source>
        <translation>--pick and --history cannot be given together.</translation>
    </message>
    <message>
        <source>--format is for --pick and --history only.</source>
        <translation>--format is for --pick and --history only.</translation>
    </message>
    <message>
        <source>CSS 名称: %1</source>
        <translation>CSS name: %1</translation>
    </message>
    <message>
        <source>粘贴的颜色已去掉透明度，并映射到 sRGB 之内 (The pasted colour&apos;s transparency was left out, and the colour, outside sRGB, was brought into it.)</source>
        <translation>The pasted colour&apos;s transparency was left out, and the colour, outside sRGB, was brought into it.</translation>
    </message>
    <message>
        <source>粘贴的颜色已去掉透明度 (The pasted colour&apos;s transparency was left out: the colour shows opaque.)</source>
        <translation>The pasted colour&apos;s transparency was left out: the colour shows opaque.</translation>
    </message>
    <message>
        <source>粘贴的颜色超出 sRGB，已映射到其中最接近的颜色 (The pasted colour lay outside sRGB and was brought into it, to the nearest colour it holds.)</source>
        <translation>The pasted colour lay outside sRGB and was brought into it, to the nearest colour it holds.</translation>
    </message>
    <message>
        <source>剪贴板中没有颜色 (The clipboard holds no colour to paste.)</source>
        <translation>The clipboard holds no colour to paste.</translation>
    </message>
    <message>
        <source>How --pick prints the colour: hex (#rrggbb), HEX (#RRGGBB, the default), rgb (rgb(r, g, b)), hsl (hsl(h, s%, l%)), decimal (red + 256 * green + 65536 * blue), channels (r,g,b), hwb, lab, lch, oklab, oklch (CSS Color 4&apos;s forms, with the digits that read back as the same colour) or name (the CSS name, or the nearest one led by ~).</source>
        <translation>How --pick prints the colour: hex (#rrggbb), HEX (#RRGGBB, the default), rgb (rgb(r, g, b)), hsl (hsl(h, s%, l%)), decimal (red + 256 * green + 65536 * blue), channels (r,g,b), hwb, lab, lch, oklab, oklch (CSS Color 4&apos;s forms, with the digits that read back as the same colour) or name (the CSS name, or the nearest one led by ~).</translation>
    </message>
</context>
</TS>
