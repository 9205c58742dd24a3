/*
 * Turns the text of an SVG file into a checked list of its pictures and slots without rendering
 * anything. StartTags flattens the markup into tags in document order, each pointing back at its
 * enclosing tag. ScanSvg reads the root's attributes first, because the layout and origin decide
 * how the other elements are judged, then walks the tags once. Since an enclosing tag comes before
 * its contents, a slot's joint is known by the time the parts inside it look for one. Malformed
 * values end the scan with an exception that names the file.
 */
#include "Svg.hpp"

#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>

namespace atlas {

namespace {

struct Tag {
    std::string name;
    std::map<std::string, std::string> attrs;
    int parent = -1;  // index of the enclosing start tag
};

// Start tags of our own hand-written files; comments, declarations, processing instructions
// and CDATA are skipped, entities in attribute values are left as written.
std::vector<Tag> StartTags(const std::string& s) {
    std::vector<Tag> tags;
    // Indexes into tags of the elements still open, innermost last. Indexes stay valid when the
    // vector grows, which pointers would not.
    std::vector<int> open;
    size_t i = 0;
    auto skipPast = [&](const char* end) {
        size_t e = s.find(end, i);
        i = e == std::string::npos ? s.size() : e + std::char_traits<char>::length(end);
    };
    while ((i = s.find('<', i)) != std::string::npos) {
        if (s.compare(i, 4, "<!--") == 0) {
            skipPast("-->");
        } else if (s.compare(i, 9, "<![CDATA[") == 0) {
            skipPast("]]>");
        } else if (i + 1 < s.size() && s[i + 1] == '/') {
            // End tags close the innermost element without comparing names, so parent links depend
            // on properly nested input.
            if (!open.empty()) open.pop_back();
            skipPast(">");
        } else if (i + 1 < s.size() && (s[i + 1] == '!' || s[i + 1] == '?')) {
            skipPast(">");
        } else {
            ++i;
            Tag t;
            t.parent = open.empty() ? -1 : open.back();
            while (i < s.size() && !isspace(uint8_t(s[i])) && s[i] != '>' && s[i] != '/')
                t.name += s[i++];
            while (i < s.size() && s[i] != '>') {
                if (isspace(uint8_t(s[i])) || s[i] == '/') {
                    ++i;
                    continue;
                }
                std::string key;
                while (i < s.size() && s[i] != '=' && !isspace(uint8_t(s[i])) && s[i] != '>')
                    key += s[i++];
                while (i < s.size() && isspace(uint8_t(s[i]))) ++i;
                std::string value;
                if (i < s.size() && s[i] == '=') {
                    ++i;
                    while (i < s.size() && isspace(uint8_t(s[i]))) ++i;
                    const char q = i < s.size() ? s[i] : '"';
                    // Only quoted values are taken; the search for the matching quote steps over
                    // any > or / inside the value. A missing closing quote runs the value to the
                    // end of the text.
                    if (q == '"' || q == '\'') {
                        size_t e = s.find(q, i + 1);
                        if (e == std::string::npos) e = s.size();
                        value = s.substr(i + 1, e - i - 1);
                        i = e + 1;
                    }
                }
                t.attrs[key] = value;
            }
            // The loop above stops on the closing >, so the character before it tells <g/> from
            // <g>. A self-closing tag is listed but never becomes a parent.
            const bool selfClosing = i > 0 && s[i - 1] == '/';
            tags.push_back(std::move(t));
            if (!selfClosing) open.push_back(int(tags.size()) - 1);
        }
    }
    return tags;
}

// Reads exactly `count` numbers separated by spaces or commas, or throws. An absent attribute
// passed in as an empty string fails here too, which is how ScanSvg makes viewBox and data-origin
// mandatory.
std::vector<double> Numbers(const std::string& text, const std::filesystem::path& file,
                            const std::string& what, size_t count) {
    std::vector<double> out;
    std::string spaced = text;
    for (char& c : spaced)
        if (c == ',') c = ' ';
    std::istringstream in(spaced);
    double v;
    while (in >> v) out.push_back(v);
    // Reading stops at the end of the text or at the first thing that is not a number; eof tells
    // them apart, so "1,2" passes for two numbers and "1 2 x" does not.
    if (out.size() != count || !in.eof())
        throw std::runtime_error(file.string() + ": " + what + " \"" + text + "\" is not " +
                                 std::to_string(count) + " numbers");
    return out;
}

// Compares whole words of the class list, so "pic big" has class pic and "picture" does not.
bool HasClass(const Tag& t, const std::string& cls) {
    auto it = t.attrs.find("class");
    if (it == t.attrs.end()) return false;
    std::istringstream in(it->second);
    std::string c;
    while (in >> c)
        if (c == cls) return true;
    return false;
}

// An absent attribute gives nullopt, a malformed one throws. The tag must have an id, because the
// error text looks it up with at(); ScanSvg skips tags without one before calling this.
std::optional<std::pair<double, double>> Point(const Tag& t, const char* attr,
                                               const std::filesystem::path& file) {
    auto it = t.attrs.find(attr);
    if (it == t.attrs.end()) return std::nullopt;
    auto n = Numbers(it->second, file, std::string(attr) + " of " + t.attrs.at("id"), 2);
    return std::pair{n[0], n[1]};
}

}  // namespace

SvgFile ScanSvg(const std::filesystem::path& file, const std::string& text) {
    const auto tags = StartTags(text);
    if (tags.empty() || tags.front().name != "svg")
        throw std::runtime_error(file.string() + ": the first element is not <svg>");
    const Tag& root = tags.front();
    SvgFile f;
    f.path = file;
    auto attr = [&](const char* key) {
        auto it = root.attrs.find(key);
        return it == root.attrs.end() ? std::string() : it->second;
    };
    f.prefix = attr("data-prefix");
    const std::string layout = attr("data-layout");
    if (layout != "parts" && layout != "sheet")
        throw std::runtime_error(file.string() + ": data-layout must be \"parts\" or \"sheet\"");
    f.parts = layout == "parts";
    // One SVG unit is one pixel at 1x, so the canvas must start at zero and not be scaled.
    const auto box = Numbers(attr("viewBox"), file, "viewBox", 4);
    f.width = box[2];
    f.height = box[3];
    // atof reads the leading number, so "64px" counts as 64 and an absent attribute as 0.
    if (box[0] != 0 || box[1] != 0 || std::atof(attr("width").c_str()) != f.width ||
        std::atof(attr("height").c_str()) != f.height)
        throw std::runtime_error(file.string() +
                                 ": width and height must equal the viewBox \"0 0 width height\"");
    if (f.parts) {
        auto o = Numbers(attr("data-origin"), file, "data-origin", 2);
        f.origin = {o[0], o[1]};
        // The slash must be the last character and the only one, with a name before it: "hero/"
        // passes, "/" and "a/b/" do not. The index writer cuts that last character off to get the
        // skeleton's name.
        if (f.prefix.size() < 2 || f.prefix.back() != '/' ||
            f.prefix.find('/') != f.prefix.size() - 1)
            throw std::runtime_error(file.string() +
                                     ": a parts file's data-prefix is its skeleton's name and a /");
    }
    std::set<std::string> ids;
    std::map<int, std::pair<double, double>> slotJoints;  // tag index of each slot
    for (size_t k = 0; k < tags.size(); ++k) {
        const Tag& t = tags[k];
        auto id = t.attrs.find("id");
        // Elements without an id are passed over even if their class is slot or pic, though their
        // parent links still count in the climb below.
        if (id == t.attrs.end()) continue;
        if (!ids.insert(id->second).second)
            throw std::runtime_error(file.string() + ": id \"" + id->second + "\" is used twice");
        if (HasClass(t, "slot")) {
            if (!f.parts)
                throw std::runtime_error(file.string() + ": slot " + id->second +
                                         " in a sheet file");
            auto joint = Point(t, "data-joint", file).value_or(f.origin);
            slotJoints[int(k)] = joint;
            f.slots.push_back({id->second, joint});
        }
        if (!HasClass(t, "pic")) continue;
        SvgPicture p;
        p.id = id->second;
        p.pivot = Point(t, "data-pivot", file);
        p.joint = Point(t, "data-joint", file);
        // Parts pivot at a point of the shared canvas, sheet pictures at a fraction of their box.
        if (f.parts ? bool(p.pivot) : bool(p.joint))
            throw std::runtime_error(file.string() + ": " + p.id + " has a data-" +
                                     (f.parts ? "pivot in a parts" : "joint in a sheet") + " file");
        // A part turns about its own joint, else its slot's, else the skeleton's origin.
        if (f.parts && !p.joint) {
            p.joint = f.origin;
            // Climbs from the element itself through its enclosing tags to the nearest slot; the
            // root's parent of -1 ends the climb and leaves the origin in place.
            for (int up = int(k); up >= 0; up = tags[size_t(up)].parent)
                if (auto j = slotJoints.find(up); j != slotJoints.end()) {
                    p.joint = j->second;
                    break;
                }
        }
        if (auto s = t.attrs.find("data-slice"); s != t.attrs.end())
            p.slice = Numbers(s->second, file, "data-slice of " + p.id, 4);
        f.pictures.push_back(std::move(p));
    }
    if (f.pictures.empty()) throw std::runtime_error(file.string() + ": no element of class pic");
    return f;
}

}  // namespace atlas
