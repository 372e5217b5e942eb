#!/usr/bin/python3
"""A folder passed through FUSE as a slow USB stick: writes go at most RATE
bytes a second; with --sizeless the file system reports no size at all, as
FAT and Samba shares through FUSE (fusefat, smbnetfs) do; with --size it is a
stick of that many bytes, less what its files take. Runs in the foreground
until unmounted.

usage: slow_disk.py BACKING MOUNTPOINT [--rate BYTES_PER_SECOND]
                    [--sizeless | --size BYTES]
"""
import argparse
import errno
import os
import time

from fusepy import FUSE, FuseOSError, Operations


class SlowDisk(Operations):
    def __init__(self, root, rate, sizeless, size):
        self.root = root
        self.rate = rate
        self.sizeless = sizeless
        self.size = size

    def _used(self):
        used = 0
        for folder, _, files in os.walk(self.root):
            for name in files:
                used += os.lstat(os.path.join(folder, name)).st_size
        return used

    def _path(self, path):
        return os.path.join(self.root, path.lstrip('/'))

    def access(self, path, mode):
        if not os.access(self._path(path), mode):
            raise FuseOSError(errno.EACCES)

    def getattr(self, path, fh=None):
        st = os.lstat(self._path(path))
        return {key: getattr(st, key) for key in (
            'st_atime', 'st_ctime', 'st_gid', 'st_mode', 'st_mtime', 'st_nlink', 'st_size',
            'st_uid', 'st_ino')}

    def readdir(self, path, fh):
        return ['.', '..'] + os.listdir(self._path(path))

    def statfs(self, path):
        st = os.statvfs(self._path(path))
        fields = {key: getattr(st, key) for key in (
            'f_bavail', 'f_bfree', 'f_blocks', 'f_bsize', 'f_favail', 'f_ffree', 'f_files',
            'f_flag', 'f_frsize', 'f_namemax')}
        if self.sizeless:
            for key in ('f_bavail', 'f_bfree', 'f_blocks'):
                fields[key] = 0
        elif self.size:
            unit = fields['f_frsize']
            fields['f_blocks'] = self.size // unit
            fields['f_bavail'] = fields['f_bfree'] = max(0, self.size - self._used()) // unit
        return fields

    def chmod(self, path, mode):
        os.chmod(self._path(path), mode)

    def chown(self, path, uid, gid):
        os.chown(self._path(path), uid, gid)

    def utimens(self, path, times=None):
        os.utime(self._path(path), times)

    def mkdir(self, path, mode):
        os.mkdir(self._path(path), mode)

    def rmdir(self, path):
        os.rmdir(self._path(path))

    def unlink(self, path):
        os.unlink(self._path(path))

    def rename(self, old, new):
        os.rename(self._path(old), self._path(new))

    def link(self, target, name):
        os.link(self._path(name), self._path(target))

    def open(self, path, flags):
        return os.open(self._path(path), flags)

    def create(self, path, mode, fi=None):
        return os.open(self._path(path), os.O_WRONLY | os.O_CREAT | os.O_EXCL, mode)

    def read(self, path, length, offset, fh):
        return os.pread(fh, length, offset)

    def write(self, path, data, offset, fh):
        if self.size and self._used() + len(data) > self.size:
            raise FuseOSError(errno.ENOSPC)
        time.sleep(len(data) / self.rate)
        return os.pwrite(fh, data, offset)

    def truncate(self, path, length, fh=None):
        os.truncate(self._path(path), length)

    def flush(self, path, fh):
        return 0

    def release(self, path, fh):
        os.close(fh)

    def fsync(self, path, datasync, fh):
        os.fsync(fh)

    def fsyncdir(self, path, datasync, fh):
        return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('backing')
    parser.add_argument('mountpoint')
    parser.add_argument('--rate', type=float, default=1e12)
    parser.add_argument('--sizeless', action='store_true')
    parser.add_argument('--size', type=int, default=0)
    args = parser.parse_args()
    FUSE(SlowDisk(os.path.abspath(args.backing), args.rate, args.sizeless, args.size),
         args.mountpoint,
         foreground=True, nothreads=True, allow_other=True)


if __name__ == '__main__':
    main()
