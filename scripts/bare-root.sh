# Bare Debian roots as a newcomer's machine is: debootstrap's minbase of a
# release, from this machine's own Debian mirror. Sourced by the scripts
# that use them (check-bare-root, release); they run as root, in a mount
# and PID namespace of their own (bare_root_namespace), so every mount
# and process ends with them.
#
# TARAVELLE_ROOT_CACHE=DIR keeps each release's fresh root as DIR/RELEASE.tar
# and starts from it on later runs (saves the debootstrap); without it,
# every root is made from nothing.

# Runs the calling script again, with the same arguments, in a private
# mount and PID namespace, unless it is in one already.
bare_root_namespace() {
  if [ -z "${TARAVELLE_BARE_ROOT_NS-}" ]; then
    TARAVELLE_BARE_ROOT_NS=1 exec unshare --mount --pid --fork --mount-proc --kill-child \
      "$0" "$@"
  fi
  mount --make-rprivate /
}

# The machine's own Debian mirror, from its apt sources.
bare_root_mirror() {
  local mirror
  mirror=$(
    { grep -hs '^URIs:' /etc/apt/sources.list.d/*.sources || true
      grep -hs '^deb ' /etc/apt/sources.list || true; } |
    awk '{print $2}' | grep -v security | head -n 1 || true)
  [ -n "$mirror" ] || { echo "bare-root: no Debian mirror in the apt sources" >&2; return 1; }
  echo "$mirror"
}

# bare_root_make RELEASE ROOT LOG: a fresh minbase root of RELEASE in ROOT
# (which must not exist), debootstrap's output in LOG.
bare_root_make() {
  local release=$1 root=$2 log=$3 mirror cache=${TARAVELLE_ROOT_CACHE-}
  if [ -n "$cache" ] && [ -f "$cache/$release.tar" ]; then
    echo "bare-root: $release from $cache/$release.tar" >&2
    mkdir -p "$root"
    tar -xpf "$cache/$release.tar" -C "$root"
  else
    mirror=$(bare_root_mirror)
    echo "bare-root: debootstrap $release from $mirror" >&2
    debootstrap --variant=minbase "$release" "$root" "$mirror" > "$log" 2>&1 ||
      { tail -n 20 "$log" >&2; return 1; }
    if [ -n "$cache" ]; then
      mkdir -p "$cache"
      tar -cpf "$cache/$release.tar.part" -C "$root" . && mv "$cache/$release.tar.part" "$cache/$release.tar"
    fi
  fi
  cp /etc/resolv.conf "$root/etc/resolv.conf"
}

# bare_root_mount ROOT: the kernel's file systems and a fresh /tmp in ROOT.
# The root is made a mount point of its own, so a suite's own `unshare -m`
# can make its mounts private inside it.
bare_root_mount() {
  local root=$1
  mount --bind "$root" "$root"
  mount -t proc proc "$root/proc"
  mount --rbind /sys "$root/sys"
  mount --bind /dev "$root/dev"
  mount --bind /dev/pts "$root/dev/pts"
  mount -t tmpfs -o mode=1777 tmpfs "$root/tmp"
}

# bare_root_umount ROOT: every mount under ROOT.
bare_root_umount() {
  umount -R "$1" 2>/dev/null || umount -lR "$1" 2>/dev/null || true
}

# bare_root_run ROOT COMMAND...: COMMAND in ROOT with a clean environment.
bare_root_run() {
  local root=$1
  shift
  chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive "$@"
}

# bare_root_enter ROOT COMMAND...: as bare_root_run, but ROOT becomes the
# root of a mount namespace of its own (pivot_root) instead of a chroot:
# the kernel refuses new user namespaces inside a chroot, and reprotest
# varies the host name in one. ROOT must be mounted (bare_root_mount).
bare_root_enter() {
  local root=$1
  shift
  mkdir -p "$root/.old-root"
  unshare --mount --propagation private sh -ec '
    cd "$1"
    shift
    pivot_root . .old-root
    exec /usr/sbin/chroot . /bin/sh -ec "umount -l /.old-root && rmdir /.old-root &&
      exec env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
        DEBIAN_FRONTEND=noninteractive \"\$@\"" - "$@"' - "$root" "$@"
}
