/*
 * Turns SDK calls into JSON lines and keeps them in two places: a file opened for appending and a
 * bounded queue in memory. Record builds the line, opens the file on first use, writes to its
 * buffer and queues the line. Take empties the queue for a reader, and Flush pushes the file
 * buffer out. With an empty path, or after a failed open, the queue alone is filled. Record, Take
 * and Flush share state without a lock, so they belong on one thread.
 */
#include "kit/TrafficLog.hpp"

#include <charconv>
#include <cstdio>
#include <system_error>

#include "engine/Debug.hpp"
#include "port/FloatChars.hpp"

namespace morvask {

namespace {

constexpr std::size_t kBufferBytes = 64 * 1024;

void AppendQuoted(std::string& out, std::string_view text) {
    out += '"';
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(c));
            out += escaped;
        } else {
            out += c;
        }
    }
    out += '"';
}

}  // namespace

TrafficLog::TrafficLog(Scheduler scheduler, TimeSource time, std::filesystem::path file,
                       std::uint64_t seed)
    : SdkEnvironment(std::move(scheduler), std::move(time), seed), file_(std::move(file)) {}

TrafficLog::~TrafficLog() {
    if (out_) std::fclose(out_);
}

void TrafficLog::Open() {
    openFailed_ = true;  // until it works: one error line, not one per call
    std::error_code ec;
    std::filesystem::create_directories(file_.parent_path(), ec);
    // On error file_size answers the largest value, so a missing file passes the comparison and
    // the ec test is what stops the rename.
    if (std::filesystem::file_size(file_, ec) > kRotateBytes && !ec) {
        std::filesystem::path old = file_;
        old += ".1";
        std::filesystem::rename(file_, old, ec);
    }
    out_ = std::fopen(file_.c_str(), "ab");
    if (!out_) {
        engine::Debug::LogError("Traffic log " + file_.string() +
                                " cannot be opened; SDK traffic is kept in memory only");
        return;
    }
    // Has to come before the first write to the stream.
    std::setvbuf(out_, nullptr, _IOFBF, kBufferBytes);
    openFailed_ = false;
}

void TrafficLog::Record(std::string_view sdk, std::string_view operation,
                        const nlohmann::json& args) {
    if (!enabled_) return;
    ++recorded_;
    // The fields of MakeLine, written straight out: copying `args` into a new object cost more
    // than the rest of the line.
    std::string line;
    line.reserve(128);
    line += "{\"time\":";
    char number[32];
    line.append(number, port::ToChars(number, number + sizeof number, Now()).ptr);
    line += ",\"sdk\":";
    AppendQuoted(line, sdk);
    line += ",\"op\":";
    AppendQuoted(line, operation);
    line += ",\"args\":";
    // Straight into the line; dump() would build the text apart and copy it.
    nlohmann::detail::serializer<nlohmann::json>(nlohmann::detail::output_adapter<char>(line), ' ',
                                                 nlohmann::json::error_handler_t::replace)
        .dump(args, false, false, 0);
    line += '}';
    if (!file_.empty() && !out_ && !openFailed_) Open();
    if (out_) {
        // Main thread only: the stream's lock buys nothing.
        fwrite_unlocked(line.data(), 1, line.size(), out_);
        putc_unlocked('\n', out_);
    }
    // When the queue is full the oldest line makes room, and the loss is counted until the next
    // Take.
    if (untaken_.size() >= kMaxUntaken) {
        untaken_.pop_front();
        ++dropped_;
    }
    untaken_.push_back(std::move(line));
}

std::vector<std::string> TrafficLog::Take(std::size_t* dropped) {
    std::vector<std::string> out(std::make_move_iterator(untaken_.begin()),
                                 std::make_move_iterator(untaken_.end()));
    untaken_.clear();
    if (dropped) *dropped = dropped_;
    dropped_ = 0;
    return out;
}

void TrafficLog::Flush() {
    if (out_) std::fflush(out_);
}

}  // namespace morvask
