#!/usr/bin/env bash
# A Windows share as two computers see it, for a test on one machine (root, Linux):
#   loopback_share.sh start DIR   serves DIR/share by Samba on the loopback address of a
#                                 network namespace of its own, and mounts it through FUSE
#                                 with smbnetfs twice, as GNOME's and KDE's file managers
#                                 mount smb:// shares: DIR/client1 and DIR/client2 then end
#                                 in the same folder, DIR/share, through two clients whose
#                                 locks neither sees of the other
#   loopback_share.sh stop DIR    unmounts both, ends Samba and removes the namespace
# start prints why it cannot be done here, and exits 1, where it cannot.
set -uo pipefail
action=$1
dir=$(realpath -m "$2")
netns="$(basename "$dir")"
shared_path=127.0.0.1/share

stop() {
  for client in 1 2; do
    mountpoint -q "$dir/mount$client" && fusermount -u -z "$dir/mount$client"
  done
  [ -f "$dir/state/smbd.pid" ] && kill "$(cat "$dir/state/smbd.pid")" 2>/dev/null
  ip netns del "$netns" 2>/dev/null
  return 0
}

cannot() {
  echo "$1"
  stop >/dev/null 2>&1
  exit 1
}

if [ "$action" = stop ]; then
  stop
  exit 0
fi

[ "$(id -u)" -eq 0 ] || cannot "a Samba server in a network namespace needs root"
[ -e /dev/fuse ] || cannot "there is no /dev/fuse"
for tool in smbd smbnetfs ip nsenter fusermount; do
  command -v "$tool" >/dev/null || cannot "$tool is not installed (scripts/install-deps.sh installs it)"
done

mkdir -p "$dir/share" "$dir/state/ncalrpc"
cat >"$dir/smb.conf" <<EOF
[global]
  interfaces = lo
  bind interfaces only = yes
  disable netbios = yes
  server role = standalone server
  load printers = no
  map to guest = Bad User
  guest account = root
  private dir = $dir/state
  lock directory = $dir/state
  state directory = $dir/state
  cache directory = $dir/state
  pid directory = $dir/state
  ncalrpc dir = $dir/state/ncalrpc
  log file = $dir/state/log
[share]
  path = $dir/share
  read only = no
  guest ok = yes
  force user = root
EOF
ip netns add "$netns" 2>/dev/null || cannot "no network namespace can be made here"
ip -n "$netns" link set lo up
# nsenter, not ip netns exec: that would also give the mounts a namespace of their own.
nsenter --net="/var/run/netns/$netns" smbd -D -s "$dir/smb.conf" || cannot "smbd did not start"
for client in 1 2; do
  home="$dir/home$client"
  mkdir -p "$home/.smb" "$dir/mount$client"
  printf 'auth "guest" ""\nhost 127.0.0.1 visible=true\n' >"$home/.smb/smbnetfs.conf"
  chmod 700 "$home/.smb" && chmod 600 "$home/.smb/smbnetfs.conf"
  HOME="$home" nsenter --net="/var/run/netns/$netns" \
    smbnetfs "$dir/mount$client" -o "config=$home/.smb/smbnetfs.conf" || cannot "smbnetfs did not mount"
  ln -sfn "$dir/mount$client/$shared_path" "$dir/client$client"
done
# Samba starts listening a moment after it forks; the share is there once a client sees it.
for _ in $(seq 100); do
  [ -d "$dir/client1/." ] && [ -d "$dir/client2/." ] && exit 0
  sleep 0.1
done
cannot "the share did not appear through smbnetfs"
