# Debian 12 packages Tintwell needs, and a function that installs the missing ones.
# Sourced by run.sh and test.sh.

# To build and run the program.
TINTWELL_RUN_PACKAGES=(
  cmake make g++ pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev
  qt6-l10n-tools qt6-tools-dev  # lupdate and lrelease, and CMake's qt_add_translations
  libxcb-shm0-dev  # reading the X screen through shared memory
  libfontconfig-dev  # a pick reads the font configuration while Qt starts
  libwayland-dev  # reading a wlroots compositor's outputs (wayland-client and wayland-scanner)
  libpipewire-0.3-dev  # reading GNOME's screen from the portal's screen cast
  qt6-wayland  # Qt's Wayland platform: under Xwayland a GNOME or KDE session could not be read
  fonts-wqy-microhei fonts-liberation
  fonttools  # pyftsubset and ttx cut the window's Han font subset from fonts-wqy-microhei
  xvfb xauth x11-utils imagemagick
  dbus  # the session bus that reaches the desktop portal; the tests start a private one
)

# To build and run the tests and build the benchmarks.
TINTWELL_TEST_PACKAGES=(
  "${TINTWELL_RUN_PACKAGES[@]}"
  xdotool x11-xserver-utils libbenchmark-dev desktop-file-utils appstream python3
  clang-format-14  # the layout check (tools/check-format.sh)
  openbox  # the window manager the tests that depend on stacking and focus run under
  picom  # a compositing manager, for the same tests once more (tests/with-compositor.sh)
  at-spi2-core python3-pyatspi  # the accessibility bus and a screen reader's view of it
  # The private headless Wayland session the tests labelled wayland run in (tests/with-sway.sh):
  # the compositor with its background and bar, the desktop portal with the backends that give
  # it Screenshot (wlr) and Access (gtk), pipewire that the wlr backend needs, the screen reader
  # grim, a virtual keyboard, the clipboard tools and Qt's Wayland platform.
  sway swaybg grim wtype wl-clipboard pipewire
  xdg-desktop-portal xdg-desktop-portal-wlr xdg-desktop-portal-gtk
  # The headless GNOME Shell and KDE Plasma (KWin) sessions the tests labelled gnome and kde run
  # in (tests/with-gnome.sh, tests/with-kde.sh): each shell with Xwayland and its desktop portal,
  # pipewire and its session manager for GNOME's screen cast, the modules KDE's portal loads for
  # its dialogs, KWin's input protocol, and the D-Bus, gdbus and picture modules the cases use.
  gnome-shell xdg-desktop-portal-gnome pipewire pipewire-bin wireplumber xwayland
  libglib2.0-bin dconf-service iproute2
  kwin-wayland xdg-desktop-portal-kde qtwayland5 plasma-wayland-protocols plasma-workspace
  qml-module-org-kde-kirigami2 qml-module-qtquick-controls2 qml-module-qtquick-layouts
  python3-dbus python3-gi python3-pil
)

# To run the benchmarks (bench/run.sh): the extensions the outside observer of the pick watches
# the X server with (damage on the root, clicks and keys sent through XTest), and a colour picker
# of another project that is timed beside the pick as a reference only.
TINTWELL_BENCH_PACKAGES=(
  "${TINTWELL_TEST_PACKAGES[@]}"
  libxcb-damage0-dev libxcb-xtest0-dev
  gpick
)

tintwell_install_packages() {
  local missing=()
  local package
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$package")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
  fi
  # sudo drops the environment, so the front end is named on its command line; a parallel
  # install holds the dpkg lock, which is waited for rather than failed on.
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 update -q
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 \
    install -y -q --no-install-recommends "${missing[@]}"
}
