#include "ProjectFile.hpp"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <new>
#include <sstream>
#include <stdexcept>

namespace host {

namespace {

bool Refuse(const std::string& file, const std::string& why, std::string* error)
{
    *error = "cannot open the project " + file + (why.empty() ? "" : ": " + why);
    return false;
}

// The reader's messages run over several lines; the host prints one.
std::string OneLine(const std::string& text)
{
    std::string out;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line, '\n');) {
        for (char& c : line)
            if (c == '\r') c = ' ';
        const size_t begin = line.find_first_not_of(" \t");
        if (begin == std::string::npos) continue;
        if (!out.empty()) out += ' ';
        out += line.substr(begin, line.find_last_not_of(" \t") + 1 - begin);
    }
    return out;
}

struct Descriptor {
    int fd;
    ~Descriptor()
    {
        if (fd >= 0) ::close(fd);
    }
};

// The whole content of a regular file. Nothing else is read: a pipe or a device would hold
// the host without end (opening does not wait for a pipe's writer).
bool ReadRegularFile(const std::string& file, std::string* text)
{
    const Descriptor in{::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    struct stat st;
    if (in.fd < 0 || ::fstat(in.fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    text->reserve(size_t(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(in.fd, buffer, sizeof buffer);
        if (n == 0) return true;
        if (n < 0 && errno != EINTR) return false;
        if (n > 0) text->append(buffer, size_t(n));
    }
}

}  // namespace

bool ReadProject(const std::string& text, const std::string& file, Model* model, std::string* error)
{
    try {
        Json::CharReaderBuilder builder;
        const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        Json::Value root;
        std::string parseError;
        if (!reader->parse(text.data(), text.data() + text.size(), &root, &parseError))
            return Refuse(file, OneLine(parseError), error);
        if (Model::FromJson(root, model, error)) return true;
        *error = OneLine(*error);   // it may quote a name of the file
        return false;
    } catch (const Json::RuntimeError& e) {   // nested deeper than the reader goes
        return Refuse(file, OneLine(e.what()), error);
    } catch (const std::bad_alloc&) {
        return Refuse(file, "too large for the memory at hand", error);
    }
}

bool OpenProject(const std::string& file, Model* model, std::string* error)
{
    try {
        std::string text;
        if (!ReadRegularFile(file, &text)) return Refuse(file, "", error);
        return ReadProject(text, file, model, error);
    } catch (const std::bad_alloc&) {
        return Refuse(file, "too large for the memory at hand", error);
    } catch (const std::length_error&) {
        return Refuse(file, "too large for the memory at hand", error);
    }
}

bool SaveProject(const std::string& file, const Model& model)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = " ";
    const std::string text = Json::writeString(builder, model.ToJson()) + "\n";

    struct stat st;
    const bool exists = ::stat(file.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        // A device or a pipe holds no project to keep, and is not to be replaced: written as is.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << text;
        out.close();
        return !out.fail();
    }
    // Through a symbolic link the file it names is replaced, keeping its permissions.
    std::string target = file;
    int mode = 0666;
    if (exists) {
        if (char* real = ::realpath(file.c_str(), nullptr)) {
            target = real;
            std::free(real);
        }
        mode = int(st.st_mode & 0777);
    }
    GError* failure = nullptr;
    const bool saved = g_file_set_contents_full(
        target.c_str(), text.data(), gssize(text.size()),
        GFileSetContentsFlags(G_FILE_SET_CONTENTS_CONSISTENT | G_FILE_SET_CONTENTS_DURABLE), mode, &failure);
    g_clear_error(&failure);
    return saved;
}

}  // namespace host
