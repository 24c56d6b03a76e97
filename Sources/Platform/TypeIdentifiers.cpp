/*
 * Turns a fixed list of type declarations into two lookup tables, one by identifier and one by
 * file extension, and answers queries from them. The first query that needs the tables builds them
 * in list order, giving each type its direct and inherited supertypes, so a type carries its whole
 * ancestry itself. Extension entries point at the types held in the identifier map, so both routes
 * reach the same object. The lookups for directories, files and links fall back to general types
 * and return references, while the plain lookups can return null.
 */
#include "Platform/TypeIdentifiers.h"

#include <algorithm>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace tesselwick::TypeIdentifiers {

namespace {

// One row of the list below. Its views point at string literals; makeTable copies identifiers and
// extensions into strings that the table owns.
struct Declaration {
    std::string_view identifier;
    // Direct parents only: "public.json" names just "public.text", and addSupertypes brings in
    // "public.item", "public.data" and "public.content" through it.
    std::initializer_list<std::string_view> parents;
    // Written in lowercase and without the dot, because forExtension lowers its argument and then
    // needs an exact match. A type with none is reached by its identifier or serves as a parent.
    std::initializer_list<std::string_view> extensions;
};

// Parents are declared before their children.
const std::initializer_list<Declaration> kDeclarations = {
    {"public.item", {}, {}},
    {"public.content", {}, {}},
    {"public.data", {"public.item"}, {}},
    {"public.directory", {"public.item"}, {}},
    {"public.folder", {"public.directory"}, {}},
    {"public.symlink", {"public.item"}, {}},
    {"com.apple.package", {"public.directory"}, {}},
    {"com.apple.bundle", {"public.directory", "com.apple.package"}, {"bundle"}},
    {"com.apple.application", {"public.data"}, {}},
    {"com.apple.application-bundle", {"com.apple.application", "com.apple.bundle"}, {"app"}},
    {"public.composite-content", {"public.content"}, {}},

    {"public.text", {"public.data", "public.content"}, {}},
    {"public.plain-text", {"public.text"}, {"txt", "text"}},
    {"com.apple.log", {"public.plain-text"}, {"log"}},
    {"net.daringfireball.markdown", {"public.plain-text"}, {"md", "markdown"}},
    {"public.delimited-values-text", {"public.text"}, {}},
    {"public.comma-separated-values-text", {"public.delimited-values-text"}, {"csv"}},
    {"public.tab-separated-values-text", {"public.delimited-values-text"}, {"tsv"}},
    {"public.html", {"public.text"}, {"html", "htm"}},
    {"public.xml", {"public.text"}, {"xml"}},
    {"public.json", {"public.text"}, {"json"}},
    {"public.yaml", {"public.text"}, {"yaml", "yml"}},
    {"com.apple.property-list", {"public.data"}, {"plist"}},
    {"public.rtf", {"public.text"}, {"rtf"}},
    {"com.apple.rtfd", {"com.apple.package", "public.composite-content"}, {"rtfd"}},

    {"public.source-code", {"public.plain-text"}, {}},
    {"public.script", {"public.source-code"}, {}},
    {"public.c-source", {"public.source-code"}, {"c"}},
    {"public.c-header", {"public.source-code"}, {"h"}},
    {"public.c-plus-plus-source", {"public.source-code"}, {"cpp", "cc", "cxx"}},
    {"public.c-plus-plus-header", {"public.source-code"}, {"hpp", "hh", "hxx"}},
    {"public.objective-c-source", {"public.source-code"}, {"m"}},
    {"public.objective-c-plus-plus-source", {"public.source-code"}, {"mm"}},
    {"public.swift-source", {"public.source-code"}, {"swift"}},
    {"com.sun.java-source", {"public.source-code"}, {"java"}},
    {"public.assembly-source", {"public.source-code"}, {"s"}},
    {"com.netscape.javascript-source", {"public.source-code", "public.script"}, {"js", "mjs", "cjs"}},
    {"com.microsoft.typescript", {"public.source-code"}, {"ts", "tsx"}},
    {"public.css", {"public.source-code"}, {"css"}},
    {"public.go-source", {"public.source-code"}, {"go"}},
    {"public.rust-source", {"public.source-code"}, {"rs"}},
    {"public.kotlin-source", {"public.source-code"}, {"kt"}},
    {"public.shell-script", {"public.script"}, {"sh", "bash", "zsh", "command"}},
    {"public.python-script", {"public.script"}, {"py"}},
    {"public.ruby-script", {"public.script"}, {"rb"}},
    {"public.perl-script", {"public.script"}, {"pl", "pm"}},
    {"public.php-script", {"public.script"}, {"php"}},

    {"public.image", {"public.data", "public.content"}, {}},
    {"public.jpeg", {"public.image"}, {"jpg", "jpeg", "jpe"}},
    {"public.png", {"public.image"}, {"png"}},
    {"com.compuserve.gif", {"public.image"}, {"gif"}},
    {"public.tiff", {"public.image"}, {"tif", "tiff"}},
    {"public.heif-standard", {"public.image"}, {}},
    {"public.heic", {"public.heif-standard"}, {"heic"}},
    {"public.heif", {"public.heif-standard"}, {"heif"}},
    {"public.avif", {"public.image"}, {"avif"}},
    {"org.webmproject.webp", {"public.image"}, {"webp"}},
    {"com.microsoft.bmp", {"public.image"}, {"bmp"}},
    {"com.microsoft.ico", {"public.image"}, {"ico"}},
    {"public.svg-image", {"public.image", "public.xml"}, {"svg"}},
    {"com.adobe.photoshop-image", {"public.image"}, {"psd"}},
    {"public.camera-raw-image", {"public.image"}, {}},
    {"com.adobe.raw-image", {"public.camera-raw-image"}, {"dng"}},
    {"com.canon.cr2-raw-image", {"public.camera-raw-image"}, {"cr2"}},
    {"com.nikon.raw-image", {"public.camera-raw-image"}, {"nef"}},
    {"com.sony.arw-raw-image", {"public.camera-raw-image"}, {"arw"}},

    {"public.audiovisual-content", {"public.data", "public.content"}, {}},
    {"public.movie", {"public.audiovisual-content"}, {}},
    {"public.video", {"public.movie"}, {}},
    {"public.audio", {"public.audiovisual-content"}, {}},
    {"public.mpeg-4", {"public.movie"}, {"mp4"}},
    {"com.apple.m4v-video", {"public.movie"}, {"m4v"}},
    {"com.apple.quicktime-movie", {"public.movie"}, {"mov", "qt"}},
    {"public.avi", {"public.video"}, {"avi"}},
    {"public.mpeg", {"public.movie"}, {"mpg", "mpeg"}},
    {"public.3gpp", {"public.movie"}, {"3gp"}},
    {"org.matroska.mkv", {"public.movie"}, {"mkv"}},
    {"org.webmproject.webm", {"public.movie"}, {"webm"}},
    {"public.mp3", {"public.audio"}, {"mp3"}},
    {"com.apple.m4a-audio", {"public.audio"}, {"m4a"}},
    {"public.aac-audio", {"public.audio"}, {"aac"}},
    {"com.microsoft.waveform-audio", {"public.audio"}, {"wav"}},
    {"public.aiff-audio", {"public.audio"}, {"aif", "aiff"}},
    {"org.xiph.flac", {"public.audio"}, {"flac"}},
    {"org.xiph.ogg-audio", {"public.audio"}, {"ogg", "oga"}},
    {"org.xiph.opus", {"public.audio"}, {"opus"}},

    {"com.adobe.pdf", {"public.data", "public.composite-content"}, {"pdf"}},
    {"public.spreadsheet", {"public.content"}, {}},
    {"public.presentation", {"public.composite-content"}, {}},
    {"org.openxmlformats.spreadsheetml.sheet", {"public.spreadsheet", "public.data"}, {"xlsx"}},
    {"com.microsoft.excel.xls", {"public.spreadsheet", "public.data"}, {"xls"}},
    {"org.oasis-open.opendocument.spreadsheet", {"public.spreadsheet", "public.data"}, {"ods"}},
    {"com.apple.iwork.numbers.sffnumbers", {"public.spreadsheet", "com.apple.package"}, {"numbers"}},
    {"org.openxmlformats.presentationml.presentation", {"public.presentation", "public.data"}, {"pptx"}},
    {"com.microsoft.powerpoint.ppt", {"public.presentation", "public.data"}, {"ppt"}},
    {"org.oasis-open.opendocument.presentation", {"public.presentation", "public.data"}, {"odp"}},
    {"com.apple.iwork.keynote.sffkey", {"public.presentation", "com.apple.package"}, {"key"}},
    {"org.openxmlformats.wordprocessingml.document", {"public.data", "public.composite-content"}, {"docx"}},
    {"com.microsoft.word.doc", {"public.data", "public.composite-content"}, {"doc"}},
    {"org.oasis-open.opendocument.text", {"public.data", "public.composite-content"}, {"odt"}},
    {"com.apple.iwork.pages.sffpages", {"com.apple.package", "public.composite-content"}, {"pages"}},

    {"public.archive", {"public.data"}, {}},
    {"public.zip-archive", {"public.archive"}, {"zip"}},
    {"public.tar-archive", {"public.archive"}, {"tar"}},
    {"org.gnu.gnu-zip-archive", {"public.archive"}, {"gz", "gzip"}},
    {"org.gnu.gnu-zip-tar-archive", {"public.archive"}, {"tgz"}},
    {"public.bzip2-archive", {"public.archive"}, {"bz2"}},
    {"org.tukaani.xz-archive", {"public.archive"}, {"xz"}},
    {"org.7-zip.7-zip-archive", {"public.archive"}, {"7z"}},
    {"com.rarlab.rar-archive", {"public.archive"}, {"rar"}},
    {"public.disk-image", {"public.data"}, {}},
    {"com.apple.disk-image-udif", {"public.disk-image"}, {"dmg"}},
    {"public.iso-image", {"public.disk-image"}, {"iso"}},
};

// Pointers in the second map lead to values in the first. Map nodes keep their address when others
// are inserted or the map is moved, so the pointers hold; a copied Table would still point into
// its source.
struct Table {
    // The transparent comparator lets find take a string_view without building a string for each
    // lookup.
    std::map<std::string, ContentType, std::less<>> byIdentifier;
    std::map<std::string, const ContentType*, std::less<>> byExtension;
};

// Merges a parent's finished list into the type, then the parent itself, skipping what is already
// there. For "public.svg-image", the parent "public.image" gives item, data, content and image;
// "public.xml" then adds only text and xml.
void addSupertypes(const Table& table, std::string_view parent, ContentType& type) {
    // The result is used without a check, so the parent must already be in the table. This is what
    // the order of the declarations guarantees.
    const ContentType& declared = table.byIdentifier.find(parent)->second;
    // One level is enough, since the parent's own list was completed in the same way before it was
    // stored.
    for (const auto& identifier : declared.supertypes) {
        if (!type.conforms(identifier)) type.supertypes.push_back(identifier);
    }
    if (!type.conforms(parent)) type.supertypes.emplace_back(parent);
}

Table makeTable() {
    Table table;
    for (const auto& declaration : kDeclarations) {
        ContentType type{std::string(declaration.identifier), {}};
        for (auto parent : declaration.parents) addSupertypes(table, parent, type);
        // The key is copied before the value is moved: emplace receives references, and a pair
        // builds its first member before its second. The reference taken here is to the stored
        // type, not the local one, which ends with this pass.
        auto& stored = table.byIdentifier.emplace(type.identifier, std::move(type)).first->second;
        for (auto extension : declaration.extensions) {
            // An extension that is already present keeps its earlier type, since emplace doesn't
            // overwrite.
            table.byExtension.emplace(std::string(extension), &stored);
        }
    }
    return table;
}

// Built once, read-only afterwards: safe from any thread.
const Table& table() {
    // Threads that arrive during the first call wait until makeTable has finished. The instance is
    // never replaced, which is why callers may keep the pointers they get.
    static const Table instance = makeTable();
    return instance;
}

// Changes only the ASCII letters, byte by byte and whatever the locale, so the bytes of a
// multibyte UTF-8 character pass through unchanged.
std::string asciiLowercased(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return result;
}

}  // namespace

// Matches the whole text against the declared extensions. A leading dot isn't removed, so "txt"
// and "TXT" find plain text but ".txt" finds nothing.
const ContentType* forExtension(std::string_view extension) {
    if (extension.empty()) return nullptr;
    const auto& byExtension = table().byExtension;
    // Text without capitals can be looked up as it is; only the other case pays for a lowercased
    // copy.
    const bool lowercase =
        std::none_of(extension.begin(), extension.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
    // The temporary string may go at the end of this line, because the iterator refers to the map
    // and not to the text searched for.
    auto found = lowercase ? byExtension.find(extension) : byExtension.find(asciiLowercased(extension));
    return found == byExtension.end() ? nullptr : found->second;
}

// The match is exact, letter case included, unlike the one for extensions.
const ContentType* named(std::string_view identifier) {
    const auto& byIdentifier = table().byIdentifier;
    auto found = byIdentifier.find(identifier);
    return found == byIdentifier.end() ? nullptr : &found->second;
}

// Needs a declared type that also conforms to the package type. "app" qualifies through
// "com.apple.bundle"; "txt" is declared but isn't a package, and an unknown extension has no type
// to ask.
bool isPackageExtension(std::string_view extension) {
    const ContentType* type = forExtension(extension);
    return type && type->conforms("com.apple.package");
}

// An extension that is declared but isn't a package has no say here: a directory called
// "notes.txt" is a plain folder, not a text.
const ContentType& forDirectory(std::string_view extension) {
    // The second lookup can't give null, since isPackageExtension is true only when the same
    // lookup found a type.
    if (isPackageExtension(extension)) return *forExtension(extension);
    // Dereferenced unchecked, so "public.folder" must stay in the declarations; the same goes for
    // "public.symlink" and "public.data" below.
    return *named("public.folder");
}

const ContentType& forSymbolicLink() { return *named("public.symlink"); }

// Takes the extension's type without asking whether it is a package, so a regular file ending in
// "app" gets the application bundle type. An empty or undeclared extension gives "public.data".
const ContentType& forFile(std::string_view extension) {
    const ContentType* type = forExtension(extension);
    return type ? *type : *named("public.data");
}

}  // namespace tesselwick::TypeIdentifiers
