# shellcheck shell=bash
# Sourced by wine-session and wine-run: how each Windows architecture's
# programs are run here.
#   win64  the host's 64-bit Wine
#   win32  32-bit Wine inside the i386 root (tools/i386-root), every i386
#          program emulated by qemu-i386
# wine_arch_select ARCH sets the arrays WINE (the loader) and WINESERVER,
# and WINE_ARCH; wine_arch_check_visible DIR then fails unless programs of
# that architecture see DIR at the same path.
wine_arch_tools=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# shellcheck disable=SC2034  # WINE and WINESERVER are for the sourcing script
wine_arch_select() {
  case $1 in
    win64)
      WINE=(/usr/lib/wine/wine64)
      WINESERVER=(/usr/lib/wine/wineserver)
      ;;
    win32)
      WINE=("$wine_arch_tools/i386-root" run /usr/lib/wine/wine)
      WINESERVER=("$wine_arch_tools/i386-root" run /usr/lib/wine/wineserver)
      ;;
    *)
      echo "unknown Windows architecture '$1' (win64 or win32)" >&2
      return 2
      ;;
  esac
  WINE_ARCH=$1
}

wine_arch_check_visible() {
  [ "$WINE_ARCH" = win32 ] || return 0
  "$wine_arch_tools/i386-root" sees "$1" && return 0
  echo "the i386 root does not see $1: run scripts/setup in the tree that holds it" >&2
  return 1
}
