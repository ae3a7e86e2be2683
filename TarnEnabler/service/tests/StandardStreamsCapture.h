// Sends standard output to a temporary file and keeps the process's own standard output and error, so that a
// test can let the service object redirect both streams and still get them back. Assert only after restore():
// until then a failure message would be lost with the streams.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

class StandardStreamsCapture {
public:
    StandardStreamsCapture() {
        flushAll();
        m_savedOut = dup(1);
        m_savedErr = dup(2);
        m_file = std::tmpfile();
        dup2(fileno(m_file), 1);
    }
    ~StandardStreamsCapture() { restore(); }
    StandardStreamsCapture(const StandardStreamsCapture&) = delete;
    StandardStreamsCapture& operator=(const StandardStreamsCapture&) = delete;

    static bool isNullDevice(int fd) {
        struct stat stream{};
        struct stat null{};
        return fstat(fd, &stream) == 0 && stat("/dev/null", &null) == 0 && S_ISCHR(stream.st_mode) &&
               stream.st_rdev == null.st_rdev;
    }

    // Puts both streams back and returns what reached the temporary file.
    std::string restore() {
        if (m_file == nullptr) return m_text;
        flushAll();
        dup2(m_savedOut, 1);
        dup2(m_savedErr, 2);
        close(m_savedOut);
        close(m_savedErr);
        std::rewind(m_file);
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, m_file)) > 0) m_text.append(buffer, n);
        std::fclose(m_file);
        m_file = nullptr;
        return m_text;
    }

private:
    static void flushAll() {
        std::cout.flush();
        std::cerr.flush();
        std::fflush(stdout);
        std::fflush(stderr);
    }

    int m_savedOut = -1;
    int m_savedErr = -1;
    std::FILE* m_file = nullptr;
    std::string m_text;
};
