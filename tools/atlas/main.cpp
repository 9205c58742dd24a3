// Builds the game's picture atlases from the SVG files under content/art: each picture is
// rasterised by rsvg-convert at 1x, 2x and 3x, packed onto PNG pages, and listed in one JSON
// index per scale. Rendered pictures are cached per SVG file, so only changed files render again.
#include <png.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "Pack.hpp"
#include "Svg.hpp"

// POSIX has the program declare this itself. RunAll hands it to each renderer so that it inherits
// the environment.
extern char** environ;

namespace fs = std::filesystem;
using atlas::Image;

namespace {

constexpr int kScales[] = {1, 2, 3};
// Pack leaves 2 pixels on each side of a picture, and Blit fills the inner one with the edge
// colour. Two neighbours are thus 4 pixels apart: one repeated pixel each, with two clear ones
// between them.
constexpr int kPadding = 2;  // between pictures; the inner pixel repeats the picture's edge
// Bumped whenever the way pictures render changes, so old caches are not reused.
constexpr const char* kCacheFormat = "atlas-cache-1";

// Settings from the command line. The three folders have no default, and Parse rejects an empty
// one.
struct Options {
    fs::path art, out, cache;
    std::string rsvg = "rsvg-convert";
    int jobs = 4;
    int maxSide = 4096;
};

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes beside the target and then renames over it, so the bytes are never written into the
// target file in place. The folder must already exist.
void WriteFile(const fs::path& file, const std::string& bytes) {
    const fs::path tmp = file.string() + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        if (!out) throw std::runtime_error("cannot write " + tmp.string());
    }
    fs::rename(tmp, file);
}

// Folds the bytes into a 64-bit value, wrapping on overflow, and prints it as 16 hex digits; the
// buffer's 17th byte is the terminator. Changing the result makes every cached folder stale,
// because Run compares it with the stored key.
std::string Hash(const std::string& bytes) {
    uint64_t h = 1469598103934665603ull;
    // Without the cast, bytes from 128 up would be sign-extended where char is signed and change
    // the upper bits.
    for (char c : bytes) h = (h ^ uint8_t(c)) * 1099511628211ull;
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

Image ReadPng(const fs::path& file) {
    const std::string bytes = ReadFile(file);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        // The message is an array inside the struct, so it can still be read after the free.
        png_image_free(&image);
        throw std::runtime_error(file.string() + ": " + image.message);
    }
    // Must be set before PNG_IMAGE_SIZE, which works out the buffer from the format: four bytes a
    // pixel here, whatever the file itself stores.
    image.format = PNG_FORMAT_RGBA;
    Image out{int(image.width), int(image.height), std::vector<uint8_t>(PNG_IMAGE_SIZE(image))};
    if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        throw std::runtime_error(file.string() + ": " + image.message);
    }
    return out;
}

void WritePng(const fs::path& file, const Image& img) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(img.width);
    image.height = png_uint_32(img.height);
    image.format = PNG_FORMAT_RGBA;
    image.flags = PNG_IMAGE_FLAG_FAST;  // the build waits on this; size matters less
    png_alloc_size_t size = 0;
    // With no buffer, this call only reports the bytes needed; the second call encodes into a
    // string of that size, and the resize drops what it did not use.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, img.rgba.data(), 0, nullptr))
        throw std::runtime_error("cannot encode " + file.string());
    std::string bytes(size, '\0');
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, img.rgba.data(), 0, nullptr))
        throw std::runtime_error("cannot encode " + file.string());
    bytes.resize(size);
    WriteFile(file, bytes);
}

// Runs the commands, at most `jobs` at once; throws naming the first that fails.
void RunAll(const std::vector<std::vector<std::string>>& commands, int jobs) {
    // Children not yet waited for, each with the index of its command so that a failure can name
    // it.
    std::map<pid_t, size_t> running;
    size_t next = 0;
    std::string failure;
    // Blocks until some child ends and forgets it. An exit code other than 0 or death by a signal
    // is a failure; only the first one reaped is kept. A child started outside RunAll would make
    // at() throw.
    auto reap = [&] {
        int status = 0;
        const pid_t pid = ::wait(&status);
        if (pid < 0) throw std::runtime_error("wait failed");
        const size_t i = running.at(pid);
        running.erase(pid);
        if ((!WIFEXITED(status) || WEXITSTATUS(status) != 0) && failure.empty()) {
            for (const auto& a : commands[i]) failure += a + " ";
        }
    };
    while (next < commands.size() || !running.empty()) {
        // After a failure nothing new starts, but the loop goes on reaping until no child is left,
        // then breaks. `jobs` must be at least 1, which Parse ensures: with 0 the loop would break
        // at once with nothing run.
        if (next < commands.size() && failure.empty() && int(running.size()) < jobs) {
            std::vector<char*> argv;
            // argv borrows the strings of `commands`, which outlive the call. The cast is only for
            // the signature, as posix_spawnp does not change the arguments.
            for (const auto& a : commands[next]) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            pid_t pid = 0;
            if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
                throw std::runtime_error("cannot run " + commands[next][0]);
            running[pid] = next++;
        } else if (!running.empty()) {
            reap();
        } else {
            break;
        }
    }
    if (!failure.empty()) throw std::runtime_error("failed: " + failure);
}

// Flattens a relative path into a single folder name: "ui/icons.svg" becomes "ui_icons.svg".
std::string CacheName(const fs::path& rel) {
    std::string s = rel.generic_string();
    for (char& c : s)
        if (c == '/') c = '_';
    return s;
}

fs::path RenderedFile(const fs::path& dir, const std::string& id, int scale) {
    return dir / (id + "@" + std::to_string(scale) + "x.png");
}

// A picture at one scale, ready to pack, with what the index says about it.
struct Rendered {
    std::string name;
    Image image;
    nlohmann::json info;
};

// The rendered pictures of one file at one scale: parts are cropped to what they draw and keep
// their pivot at the joint (or the file's origin); sheet pictures pivot where they ask.
std::vector<Rendered> Collect(const atlas::SvgFile& svg, const fs::path& dir, int scale) {
    std::vector<Rendered> out;
    for (const auto& p : svg.pictures) {
        Image img = ReadPng(RenderedFile(dir, p.id, scale));
        nlohmann::json info;
        const std::string name = svg.prefix + p.id;
        // Measured before the crop, so the box is in canvas pixels at this scale, as the pivot sum
        // below needs. The check for width 0 also keeps that sum from dividing by zero.
        const atlas::Box box = atlas::OpaqueBounds(img);
        // rsvg-convert 2.54 exports an element under `opacity` with -i as empty pixels.
        if (box.width == 0)
            throw std::runtime_error(svg.path.string() + ": " + p.id +
                                     " draws nothing (in a sheet, use fill-opacity, not opacity)");
        if (svg.parts) {
            img = atlas::Crop(img, box);
            const auto joint = *p.joint;
            // Turns the joint into a fraction of the cropped box, with y counted from the bottom.
            // At scale 2, joint (50, 40) is pixel (100, 80); in a box at (90, 60) of 40x40 that
            // gives 10/40 = 0.25 and 20/40 = 0.5. A joint outside the drawn pixels gives a value
            // below 0 or above 1.
            info["pivot"] = {(joint.first * scale - box.x) / box.width,
                             (box.y + box.height - joint.second * scale) / box.height};
        } else {
            const auto pivot = p.pivot.value_or(std::pair{0.5, 0.5});
            info["pivot"] = {pivot.first, pivot.second};
        }
        if (!p.slice.empty()) {
            nlohmann::json slice = nlohmann::json::array();
            // Borders become whole pixels of this scale, halves rounding away from zero: 2.5 at 3x
            // is 7.5 and becomes 8.
            for (double v : p.slice) slice.push_back(int(std::lround(v * scale)));
            info["slice"] = slice;
        }
        out.push_back({name, std::move(img), std::move(info)});
    }
    return out;
}

// Reads option and value pairs; a repeated option keeps its last value. Errors leave as
// exceptions, which main prints.
Options Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Advances the loop's own index, so the value is not read as an option on the next turn.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw std::runtime_error(a + " needs a value");
            return argv[++i];
        };
        if (a == "--art")
            o.art = value();
        else if (a == "--out")
            o.out = value();
        else if (a == "--cache")
            o.cache = value();
        else if (a == "--rsvg")
            o.rsvg = value();
        else if (a == "--jobs")
            o.jobs = std::max(1, std::stoi(value()));
        else if (a == "--max-side")
            o.maxSide = std::stoi(value());
        else
            throw std::runtime_error("unknown option " + a);
    }
    if (o.art.empty() || o.out.empty() || o.cache.empty())
        throw std::runtime_error(
            "usage: rr_atlas --art DIR --out DIR --cache DIR [--rsvg PATH] [--jobs N]");
    return o;
}

// Works in phases that depend on their order: scan every file and queue the renders that are
// missing, run them, store the cache keys, then pack and write each scale. Errors in the SVG files
// therefore show up before anything is rendered.
int Run(const Options& o) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(o.art))
        if (e.is_regular_file() && e.path().extension() == ".svg") files.push_back(e.path());
    // Directory iteration has no fixed order. Sorting makes the pages repeatable, since Pack
    // settles ties by input order.
    std::sort(files.begin(), files.end());

    std::vector<atlas::SvgFile> svgs;
    std::vector<fs::path> dirs;
    std::vector<std::string> keys;
    std::vector<std::vector<std::string>> commands;
    // Maps each full picture name to the file that has it. The index is keyed by these names, so a
    // second owner would overwrite the first; ids within one file are already unique after
    // ScanSvg.
    std::map<std::string, fs::path> owners;
    size_t stale = 0;
    for (const auto& file : files) {
        const std::string text = ReadFile(file);
        atlas::SvgFile svg = atlas::ScanSvg(fs::relative(file, o.art), text);
        for (const auto& p : svg.pictures) {
            auto [it, fresh] = owners.emplace(svg.prefix + p.id, svg.path);
            if (!fresh)
                throw std::runtime_error("picture " + it->first + " is in both " +
                                         it->second.string() + " and " + svg.path.string());
        }
        const fs::path dir = o.cache / CacheName(svg.path);
        const std::string key = std::string(kCacheFormat) + " " + Hash(text) + "\n";
        const fs::path keyFile = dir / "key";
        // Fresh means that the stored key matches the text and every picture exists at every
        // scale, so deleting a single PNG renders the whole file again.
        bool fresh = fs::exists(keyFile) && ReadFile(keyFile) == key;
        for (const auto& p : svg.pictures)
            for (int s : kScales) fresh = fresh && fs::exists(RenderedFile(dir, p.id, s));
        if (!fresh) {
            ++stale;
            // Removes the old key along with the PNGs, so a run that stops from here on cannot
            // leave a key that matches half-made pictures. It also clears pictures whose ids are
            // gone.
            fs::remove_all(dir);
            fs::create_directories(dir);
            for (const auto& p : svg.pictures) {
                std::vector<std::string> base{o.rsvg};
                if (svg.parts) {
                    // The whole canvas with every other picture hidden keeps each part in place.
                    const fs::path css = dir / (p.id + ".css");
                    // The id selector outranks the class selector in CSS, so this one picture
                    // stays visible.
                    WriteFile(css, ".pic{display:none}#" + p.id + "{display:inline}\n");
                    base.insert(base.end(), {"-s", css.string()});
                } else {
                    base.insert(base.end(), {"-i", p.id});
                }
                for (int s : kScales) {
                    auto cmd = base;
                    cmd.insert(cmd.end(), {"-z", std::to_string(s), "-o",
                                           RenderedFile(dir, p.id, s).string(), file.string()});
                    commands.push_back(std::move(cmd));
                }
            }
        }
        svgs.push_back(std::move(svg));
        dirs.push_back(dir);
        keys.push_back(key);
    }
    // Throws if a render fails, so the keys below are not written and the stale files are tried
    // again on the next run.
    RunAll(commands, o.jobs);
    // The key goes last: an interrupted render leaves the folder stale.
    for (size_t i = 0; i < svgs.size(); ++i) {
        const fs::path keyFile = dirs[i] / "key";
        if (!fs::exists(keyFile) || ReadFile(keyFile) != keys[i]) WriteFile(keyFile, keys[i]);
    }

    fs::create_directories(o.out);
    std::string report;
    for (int s : kScales) {
        std::vector<Rendered> pics;
        for (size_t i = 0; i < svgs.size(); ++i)
            for (auto& r : Collect(svgs[i], dirs[i], s)) pics.push_back(std::move(r));
        std::vector<atlas::PageSize> boxes, pageSizes;
        for (const auto& r : pics) boxes.push_back({r.image.width, r.image.height});
        // The result has the order of `boxes`, and so of `pics`; the loop below pairs them by
        // index.
        const auto placed = atlas::Pack(boxes, kPadding, o.maxSide, pageSizes);

        std::vector<Image> pages;
        // New pages are all zero bytes, that is, transparent; Blit fills in only the pictures and
        // their one-pixel rims.
        for (const auto& p : pageSizes)
            pages.push_back(
                {p.width, p.height, std::vector<uint8_t>(size_t(p.width) * p.height * 4)});
        nlohmann::json index;
        index["version"] = 1;
        index["scale"] = s;
        nlohmann::json& pictures = index["pictures"] = nlohmann::json::object();
        for (size_t i = 0; i < pics.size(); ++i) {
            atlas::Blit(pics[i].image, pages[size_t(placed[i].page)], placed[i].x, placed[i].y,
                        kPadding - 1);
            nlohmann::json info = pics[i].info;
            info["page"] = placed[i].page;
            info["x"] = placed[i].x;
            info["y"] = placed[i].y;
            info["w"] = pics[i].image.width;
            info["h"] = pics[i].image.height;
            pictures[pics[i].name] = info;
        }
        // Where each slot's attachment puts its pivot: 1x pixels from the skeleton's origin, y up.
        nlohmann::json& skeletons = index["skeletons"] = nlohmann::json::object();
        for (const auto& svg : svgs) {
            if (!svg.parts) continue;
            // ScanSvg has checked that a parts prefix is a name and one slash, so "hero/" yields
            // "hero" and the substr cannot underflow.
            nlohmann::json& slots = skeletons[svg.prefix.substr(0, svg.prefix.size() - 1)];
            slots = nlohmann::json::object();
            for (const auto& slot : svg.slots)
                slots[slot.name] = {slot.joint.first - svg.origin.first,
                                    svg.origin.second - slot.joint.second};
        }
        const std::string stem = "atlas_" + std::to_string(s) + "x";
        nlohmann::json& pageList = index["pages"] = nlohmann::json::array();
        for (size_t p = 0; p < pages.size(); ++p) {
            const std::string name = stem + "_" + std::to_string(p) + ".png";
            WritePng(o.out / name, pages[p]);
            pageList.push_back(
                {{"file", name}, {"width", pages[p].width}, {"height", pages[p].height}});
        }
        // Deletes pages left by an earlier run that needed more of them. Going from three pages to
        // one removes numbers 1 and 2 and stops at 3, where remove finds no file.
        for (size_t p = pages.size();; ++p) {
            const fs::path old = o.out / (stem + "_" + std::to_string(p) + ".png");
            if (!fs::remove(old)) break;
        }
        // Written after the pages, so every page that the new index names is already there.
        WriteFile(o.out / (stem + ".json"), index.dump(1) + "\n");
        report += " " + std::to_string(s) + "x:";
        for (const auto& p : pages)
            report += " " + std::to_string(p.width) + "x" + std::to_string(p.height);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Pictures are counted once, not per scale, while renders count commands: three for each
    // picture of a stale file.
    std::printf("atlas: %zu pictures from %zu files, %zu rendered again (%zu renders);%s; %.2f s\n",
                owners.size(), svgs.size(), stale, commands.size(), report.c_str(), seconds);
    return 0;
}

}  // namespace

// Option, file system and number parsing errors all derive from std::exception, so each ends as
// one line on stderr and exit code 1.
int main(int argc, char** argv) {
    try {
        return Run(Parse(argc, argv));
    } catch (const std::exception& e) {
        std::cerr << "rr_atlas: " << e.what() << "\n";
        return 1;
    }
}
