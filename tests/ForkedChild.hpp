#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <stdexcept>

// A forked child that runs body and reports through a pipe; it never returns into the test.
struct Child {
    pid_t pid = -1;
    int fd = -1;

    static Child Run(const std::function<void(int)>& body) {
        int fds[2];
        if (pipe(fds) != 0) throw std::runtime_error("pipe");
        const pid_t pid = fork();
        if (pid < 0) throw std::runtime_error("fork");
        if (pid == 0) {
            close(fds[0]);
            body(fds[1]);
            _exit(0);  // no destructors: the store is never closed cleanly
        }
        close(fds[1]);
        return {pid, fds[0]};
    }
    static void Report(int fd, int value) {
        if (write(fd, &value, sizeof value) != sizeof value) _exit(3);
    }
    bool Next(int& value) const {
        size_t got = 0;
        auto* bytes = reinterpret_cast<char*>(&value);
        while (got < sizeof value) {
            const ssize_t n = read(fd, bytes + got, sizeof value - got);
            if (n <= 0) return false;
            got += size_t(n);
        }
        return true;
    }
    // Its exit status once it ends by itself.
    int Wait() const {
        int status = 0;
        waitpid(pid, &status, 0);
        return status;
    }
    int KillAndWait() const {
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        return status;
    }
    ~Child() {
        if (fd >= 0) close(fd);
    }
};
