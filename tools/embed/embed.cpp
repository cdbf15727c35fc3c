// Turns the page's build output and the icon images into one C++ source that
// the program compiles in, so that nothing is read from disk at run time.
//
//   quartalo-embed [--plain] OUT.cpp PAGE_DIR [ICON.png ...]
//
// Page files are stored Brotli-compressed, or as they are with --plain (for
// the Windows program, which carries no Brotli decoder); the icons are PNG already and are
// stored as they are. The SHA-256 digests of the inline scripts of
// index.html are computed here, because the page's security policy must name
// exactly the scripts that were built.

#include <brotli/encode.h>
#include <glib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

struct GFreeDeleter {
    void operator()(void* p) const noexcept { g_free(p); }
};
struct ChecksumDeleter {
    void operator()(GChecksum* p) const noexcept { g_checksum_free(p); }
};

bool read_file(fs::path const& path, Bytes& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool is_text_kind(std::string_view ext) {
    return ext == ".html" || ext == ".js" || ext == ".css" || ext == ".svg" || ext == ".json" ||
           ext == ".txt";
}

Bytes compress(Bytes const& plain, bool text) {
    std::size_t size = BrotliEncoderMaxCompressedSize(plain.size());
    if (size == 0)
        size = plain.size() + 1024;  // 0 means "too large to bound", and for empty input the bound is tiny
    Bytes out(size);
    if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW,
                               text ? BROTLI_MODE_TEXT : BROTLI_MODE_GENERIC, plain.size(), plain.data(),
                               &size, out.data())) {
        return {};
    }
    out.resize(size);
    return out;
}

std::string sha256_base64(std::string_view text) {
    std::unique_ptr<GChecksum, ChecksumDeleter> sum(g_checksum_new(G_CHECKSUM_SHA256));
    g_checksum_update(sum.get(), reinterpret_cast<guchar const*>(text.data()),
                      static_cast<gssize>(text.size()));
    guint8 digest[32];
    gsize length = sizeof digest;
    g_checksum_get_digest(sum.get(), digest, &length);
    std::unique_ptr<char, GFreeDeleter> encoded(g_base64_encode(digest, length));
    return encoded.get();
}

// The policy lists each inline script by digest; a script with a src
// attribute is a file of the page and is admitted by 'self' instead.
std::vector<std::string> inline_script_digests(std::string_view html) {
    std::vector<std::string> digests;
    std::size_t at = 0;
    while ((at = html.find("<script", at)) != std::string_view::npos) {
        std::size_t const tag_end = html.find('>', at);
        if (tag_end == std::string_view::npos) break;
        std::string_view const tag = html.substr(at, tag_end - at);
        std::size_t const close = html.find("</script>", tag_end);
        if (close == std::string_view::npos) break;
        if (tag.find(" src=") == std::string_view::npos)
            digests.push_back("'sha256-" + sha256_base64(html.substr(tag_end + 1, close - tag_end - 1)) +
                              "'");
        at = close;
    }
    return digests;
}

void write_array(std::ostream& out, std::string const& name, Bytes const& bytes) {
    out << "alignas(16) const unsigned char " << name << "[] = {";
    if (bytes.empty()) out << "0";
    static char const digits[] = "0123456789abcdef";
    std::string line;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i % 24 == 0) {
            out << line << "\n";
            line.clear();
        }
        line += "0x";
        line += digits[bytes[i] >> 4];
        line += digits[bytes[i] & 0xf];
        line += ',';
    }
    out << line << "\n};\n";
}

// A C++ string literal that holds `text` exactly (paths are ASCII in practice,
// but nothing here relies on it).
std::string cpp_literal(std::string_view text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\%03o", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

int png_width(Bytes const& png) {
    if (png.size() < 24) return 0;
    return (png[16] << 24) | (png[17] << 16) | (png[18] << 8) | png[19];
}

}  // namespace

int main(int argc, char** argv) {
    bool const plain_pages = argc > 1 && std::string_view(argv[1]) == "--plain";
    if (plain_pages) {
        --argc;
        ++argv;
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: quartalo-embed [--plain] OUT.cpp PAGE_DIR [ICON.png ...]\n");
        return 2;
    }
    fs::path const out_path = argv[1];
    fs::path const page_dir = argv[2];

    std::vector<fs::path> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(page_dir, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file()) files.push_back(it->path());
    }
    if (ec || files.empty()) {
        std::fprintf(stderr, "quartalo-embed: no page files in %s\n", page_dir.c_str());
        return 1;
    }
    // A stable order keeps the generated source identical from build to build.
    std::sort(files.begin(), files.end());

    std::ostringstream out;
    out << "// Generated by quartalo-embed from the page build. Do not edit.\n"
           "#include \"app/page_files.h\"\n\nnamespace quartalo::app {\nnamespace {\n\n";

    std::vector<std::string> digests;
    std::ostringstream table;
    std::size_t plain_total = 0;
    std::size_t packed_total = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        Bytes plain;
        if (!read_file(files[i], plain)) {
            std::fprintf(stderr, "quartalo-embed: cannot read %s\n", files[i].c_str());
            return 1;
        }
        std::string const web_path = "/" + fs::relative(files[i], page_dir).generic_string();
        if (web_path == "/index.html") {
            digests = inline_script_digests(
                std::string_view(reinterpret_cast<char const*>(plain.data()), plain.size()));
        }
        Bytes const packed =
            plain_pages ? plain : compress(plain, is_text_kind(files[i].extension().string()));
        if (packed.empty() && !plain.empty()) {
            std::fprintf(stderr, "quartalo-embed: cannot compress %s\n", files[i].c_str());
            return 1;
        }
        std::string const name = "page_" + std::to_string(i);
        write_array(out, name, packed);
        table << "    {" << cpp_literal(web_path) << ", {" << name << ", " << packed.size() << "}, "
              << plain.size() << "},\n";
        plain_total += plain.size();
        packed_total += packed.size();
    }

    std::ostringstream icons;
    for (int i = 3; i < argc; ++i) {
        Bytes png;
        if (!read_file(argv[i], png) || png_width(png) <= 0) {
            std::fprintf(stderr, "quartalo-embed: cannot read icon %s\n", argv[i]);
            return 1;
        }
        std::string const name = "icon_" + std::to_string(i - 3);
        write_array(out, name, png);
        icons << "    {" << png_width(png) << ", {" << name << ", " << png.size() << "}},\n";
    }

    std::string digest_text;
    for (auto const& d : digests) digest_text += (digest_text.empty() ? "" : " ") + d;

    out << "\nconst shell::EmbeddedFile page_file_table[] = {\n" << table.str() << "};\n\n";
    if (argc > 3) out << "const shell::IconImage icon_table[] = {\n" << icons.str() << "};\n\n";
    out << "}  // namespace\n\n"
           "std::span<const shell::EmbeddedFile> page_files() { return page_file_table; }\n"
           "std::string_view page_script_digests() { return "
        << cpp_literal(digest_text) << "; }\n"
        << (argc > 3 ? "std::span<const shell::IconImage> icon_images() { return icon_table; }\n"
                     : "std::span<const shell::IconImage> icon_images() { return {}; }\n")
        << "\n}  // namespace quartalo::app\n";

    std::string const text = out.str();
    std::ofstream file(out_path, std::ios::binary | std::ios::trunc);
    file << text;
    file.close();
    if (!file) {
        std::fprintf(stderr, "quartalo-embed: cannot write %s\n", out_path.c_str());
        return 1;
    }
    std::printf("quartalo-embed: %zu page files, %zu bytes, %zu compressed; %zu inline script digest(s)\n",
                files.size(), plain_total, packed_total, digests.size());
    return 0;
}
