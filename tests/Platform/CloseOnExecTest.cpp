// The platform layer's descriptors are closed on exec from the moment they are handed out.
#include "Platform/Platform.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

bool closedOnExec(int fd) {
    const int flags = ::fcntl(fd, F_GETFD);
    return flags >= 0 && (flags & FD_CLOEXEC) != 0;
}

TEST(CloseOnExec, BothEndsOfAPipeAndAWorkingOne) {
    int fds[2] = {-1, -1};
    ASSERT_TRUE(Platform::closeOnExecPipe(fds));
    EXPECT_TRUE(closedOnExec(fds[0]));
    EXPECT_TRUE(closedOnExec(fds[1]));
    ASSERT_EQ(::write(fds[1], "x", 1), 1);
    char c = 0;
    EXPECT_EQ(::read(fds[0], &c, 1), 1);
    EXPECT_EQ(c, 'x');
    ::close(fds[0]);
    ::close(fds[1]);
}

TEST(CloseOnExec, SocketsOfEachKind) {
    const auto check = [&](const int type) {
        const int fd = Platform::closeOnExecSocket(AF_INET, type, 0);
        ASSERT_GE(fd, 0) << type;
        EXPECT_TRUE(closedOnExec(fd)) << type;
        // The type asked for is the type made: the flag is not mistaken for part of it.
        int actual = 0;
        socklen_t length = sizeof actual;
        ASSERT_EQ(::getsockopt(fd, SOL_SOCKET, SO_TYPE, &actual, &length), 0);
        EXPECT_EQ(actual, type);
        ::close(fd);
    };
    for (const int type : {SOCK_STREAM, SOCK_DGRAM}) {
        SCOPED_TRACE(type);
        check(type);
    }
}

TEST(CloseOnExec, ASocketThatCannotBeMadeReportsIt) {
    EXPECT_EQ(Platform::closeOnExecSocket(-1, SOCK_STREAM, 0), -1);
}

} // namespace
