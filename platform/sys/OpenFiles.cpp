/*
 * The path is resolved to a device and inode pair, which is compared with the pair behind each
 * numbered entry of /proc/self/fd until one matches; a path that cannot be examined gives false.
 */
#include "platform/sys/OpenFiles.h"

#include <QFile>

#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool IsOpenInThisProcess(const QString &path)
{
    struct stat target {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &target) != 0)
        return false;
    DIR *fds = ::opendir("/proc/self/fd");
    if (!fds)
        return false;
    // The listing holds a descriptor itself, so it would turn up among the entries.
    const int own = ::dirfd(fds);
    bool open = false;
    while (const dirent *entry = ::readdir(fds)) {
        if (entry->d_name[0] == '.')
            continue;
        char *end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        struct stat held {};
        // fstat on the descriptor itself: nothing is opened or closed to look.
        if (*end == '\0' && fd != own && ::fstat(int(fd), &held) == 0 && held.st_dev == target.st_dev
            && held.st_ino == target.st_ino) {
            open = true;
            break;
        }
    }
    ::closedir(fds);
    return open;
}
