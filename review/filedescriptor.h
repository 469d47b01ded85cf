#pragma once

#include <unistd.h>

// Owns a file descriptor and closes it when it goes out of scope.
class FileDescriptor
{
public:
    explicit FileDescriptor(int fd = -1)
        : fd(fd)
    { }
    ~FileDescriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;

    int get() const { return fd; }
    bool isValid() const { return fd >= 0; }
    // Hands the descriptor over; the caller closes it.
    int release()
    {
        const int taken = fd;
        fd = -1;
        return taken;
    }

private:
    int fd;
};
