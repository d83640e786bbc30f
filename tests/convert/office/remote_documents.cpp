/*
 * Builds documents that refer to content under one base address, so that a listener there can tell
 * what a converter tried to fetch. RemoteDocuments makes the bodies by format (HTML, a zipped Word
 * package, RTF, flat OpenDocument) and gives several of them more than one file name, so that
 * extension and content can disagree. Within a document each reference has its own path, so a
 * request line points to the construct that caused it. The Word package needs the most care: its
 * XML parts hold only relationship ids, which the .rels part beside them turns into addresses.
 */
#include "remote_documents.h"

#include "zip_archive.h"

namespace quillet::test {
namespace {

// Covers the different ways HTML pulls in content: a linked and an imported style sheet, a CSS
// background, the old body attribute, a script, an image, a frame, an object and an embed. Each
// has its own file name below base, which keeps the requests distinguishable.
std::string WebPage(const std::string& base) {
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>remote</title>\n"
           "<link rel=\"stylesheet\" href=\"" + base + "/style.css\">\n"
           "<style>@import url(\"" + base + "/import.css\"); body { background: url(\"" + base +
           "/background.png\") }</style>\n"
           "<script src=\"" + base + "/script.js\"></script></head>\n"
           "<body background=\"" + base + "/body.png\"><p>A page with remote parts</p>\n"
           "<img src=\"" + base + "/picture.png\" width=\"20\" height=\"20\">\n"
           "<iframe src=\"" + base + "/frame.html\"></iframe>\n"
           "<object data=\"" + base + "/object.svg\" type=\"image/svg+xml\"></object>\n"
           "<embed src=\"" + base + "/embed.svg\"></body></html>\n";
}

// Declares every prefix used by the fragments below, since LinkedPicture, Field and
// LinkedOleObject return pieces without declarations of their own. The same string serves
// settings.xml, which needs w and r.
const char* const kWordNamespaces =
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\" "
    "xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\"";

// The common prefix of the relationship types; Relationship appends a slash and the short name, so
// "image" becomes ".../relationships/image".
const char* const kRelationships = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

std::string Relationship(const std::string& id, const std::string& type, const std::string& target,
                         bool external) {
    // TargetMode="External" makes the target an address in its own right. Without it the target is
    // a path inside the package, relative to the part that owns the .rels file.
    return "<Relationship Id=\"" + id + "\" Type=\"" + kRelationships + "/" + type + "\" Target=\"" + target +
           "\"" + (external ? " TargetMode=\"External\"" : "") + "/>";
}

// A picture shown from an address (r:link), not embedded.
std::string LinkedPicture() {
    // The id rIdPicture must match the one in documentRels in Docx. The extent is in EMU, 12700 to
    // the point, so 190500 is 15 points on each side.
    return "<w:p><w:r><w:drawing><wp:inline><wp:extent cx=\"190500\" cy=\"190500\"/><wp:docPr id=\"1\" "
           "name=\"linked\"/><a:graphic><a:graphicData "
           "uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic><pic:nvPicPr><pic:cNvPr "
           "id=\"1\" name=\"linked\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:link=\"rIdPicture\"/>"
           "<a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/>"
           "<a:ext cx=\"190500\" cy=\"190500\"/></a:xfrm><a:prstGeom prst=\"rect\"/></pic:spPr></pic:pic>"
           "</a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>";
}

// A field in its complex form: begin, instruction, separator, result, end.
std::string Field(const std::string& instruction) {
    // "old result" is the cached text between separator and end. A reader that does not update the
    // field shows it, while one that does must go to the address in the instruction.
    return "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> " +
           instruction +
           " </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>old result</w:t>"
           "</w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>";
}

// A linked OLE object: its picture is in the file, its content at an address.
std::string LinkedOleObject() {
    // Two relationships meet here: rIdOlePicture is the preview stored in the package and rIdOle
    // the remote content. ShapeID must equal the id of the v:shape, which ties the object to its
    // preview. The size in twips, 300 at 20 to the point, agrees with the 15pt of the style.
    // UpdateMode="Always" asks for the link to be refreshed automatically.
    return "<w:p><w:r><w:object w:dxaOrig=\"300\" w:dyaOrig=\"300\"><v:shape id=\"ole1\" "
           "style=\"width:15pt;height:15pt\"><v:imagedata r:id=\"rIdOlePicture\"/></v:shape>"
           "<o:OLEObject Type=\"Link\" ProgID=\"Word.Document.12\" ShapeID=\"ole1\" DrawAspect=\"Content\" "
           "r:id=\"rIdOle\" UpdateMode=\"Always\"><o:LinkType>EnhancedMetaFile</o:LinkType></o:OLEObject>"
           "</w:object></w:r></w:p>";
}

// A one-pixel PNG for the OLE object's picture.
std::string OnePixelPng() {
    static const char bytes[] =
        "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01"
        "\x08\x02\x00\x00\x00\x90\x77\x53\xde\x00\x00\x00\x0c\x49\x44\x41\x54\x78\x9c\x63\xf8\xdf\xc0"
        "\x00\x00\x04\x01\x01\x80\xc5\x2a\x18\x5d\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";
    // The length is passed explicitly because the image contains zero bytes, at which a plain C
    // string would end. The subtraction drops the terminator the compiler adds to the literal.
    return std::string(bytes, sizeof bytes - 1);
}

// Assembles the package from the inside out: content types, the root relationship to the document,
// the document with its relationships, and the settings with theirs. Each r:id is looked up only
// in the .rels file of the part that uses it, which is why the template's id stands apart from the
// others.
std::string Docx(const std::string& base) {
    // The defaults give a type by extension. The two overrides are needed because document.xml and
    // settings.xml would otherwise count as plain application/xml.
    const std::string types =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/><Default Extension=\"png\" "
        "ContentType=\"image/png\"/><Override PartName=\"/word/document.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
        "<Override PartName=\"/word/settings.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml\"/></Types>";
    const std::string rootRels =
        std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
                    "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">") +
        Relationship("rId1", "officeDocument", "word/document.xml", false) + "</Relationships>";
    // The visible paragraph comes first, so the page has text of its own even when nothing remote
    // is loaded. The \d switch tells Word not to store the picture's data in the document, which
    // leaves the address as its source. The page size is in twips: 11906 by 16838 is about 595.3
    // by 841.9 points, A4.
    const std::string document =
        std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><w:document ") +
        kWordNamespaces + "><w:body><w:p><w:r><w:t>A document with remote parts</w:t></w:r></w:p>" +
        LinkedPicture() + Field("INCLUDEPICTURE \"" + base + "/field-picture.png\" \\d") +
        Field("INCLUDETEXT \"" + base + "/field-text.docx\"") + LinkedOleObject() +
        "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr></w:body></w:document>";
    // The picture and the OLE content are external, while the OLE preview and the settings stay in
    // the package. Without the settings relationship nothing would lead a reader to settings.xml,
    // and so to the remote template.
    const std::string documentRels =
        std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
                    "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">") +
        Relationship("rIdPicture", "image", base + "/linked-picture.png", true) +
        Relationship("rIdOle", "oleObject", base + "/linked-object.docx", true) +
        Relationship("rIdOlePicture", "image", "media/ole.png", false) +
        Relationship("rIdSettings", "settings", "settings.xml", false) + "</Relationships>";
    // attachedTemplate names the template by id, and linkStyles asks for the styles to be
    // refreshed from it on opening, which gives a reader a reason to load it.
    const std::string settings =
        std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><w:settings ") +
        kWordNamespaces + "><w:attachedTemplate r:id=\"rIdTemplate\"/><w:linkStyles/></w:settings>";
    const std::string settingsRels =
        std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
                    "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">") +
        Relationship("rIdTemplate", "attachedTemplate", base + "/template.dotx", true) + "</Relationships>";
    // A .rels file must sit in a _rels folder beside its part and carry the part's full name plus
    // ".rels"; under another name the ids would not resolve.
    return ZipArchive({{"[Content_Types].xml", types},
                      {"_rels/.rels", rootRels},
                      {"word/document.xml", document},
                      {"word/_rels/document.xml.rels", documentRels},
                      {"word/settings.xml", settings},
                      {"word/_rels/settings.xml.rels", settingsRels},
                      {"word/media/ole.png", OnePixelPng()}});
}

// The same kinds of reference as in Docx, in RTF form, with a hyperlink in place of the picture
// and object links. A literal backslash is doubled once for RTF and again for C++, so the four
// before "d" reach the field instruction as a single one: \d.
std::string Rtf(const std::string& base) {
    return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}{\\*\\template " + base +
           "/template.dot}\\linkstyles\n"
           "\\pard A document with remote parts\\par\n"
           "{\\field{\\*\\fldinst INCLUDEPICTURE \"" + base + "/field-picture.png\" \\\\d}{\\fldrslt old}}\\par\n"
           "{\\field{\\*\\fldinst INCLUDETEXT \"" + base + "/field-text.rtf\"}{\\fldrslt old}}\\par\n"
           "{\\field{\\*\\fldinst HYPERLINK \"" + base + "/link.html\"}{\\fldrslt a link}}\\par\n}\n";
}

// Shared by both flat documents, so it also declares prefixes that only one of them uses, such as
// presentation.
const char* const kOpenDocumentNamespaces =
    "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
    "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
    "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" "
    "xmlns:presentation=\"urn:oasis:names:tc:opendocument:xmlns:presentation:1.0\" "
    "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
    "xmlns:xlink=\"http://www.w3.org/1999/xlink\"";

// A flat OpenDocument text: a linked picture, a linked OLE object and a
// section whose content comes from elsewhere.
std::string FlatText(const std::string& base) {
    // Flat means the whole document is one XML file and not a zip, so office:mimetype is what says
    // it is a text. The section keeps "old section" as its stored content, to be replaced if the
    // source is loaded.
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document ") + kOpenDocumentNamespaces +
           " office:version=\"1.2\" office:mimetype=\"application/vnd.oasis.opendocument.text\">"
           "<office:body><office:text><text:p>A document with remote parts</text:p>"
           "<text:p><draw:frame svg:width=\"1cm\" svg:height=\"1cm\" text:anchor-type=\"as-char\">"
           "<draw:image xlink:href=\"" + base + "/odf-picture.png\" xlink:type=\"simple\" xlink:show=\"embed\" "
           "xlink:actuate=\"onLoad\"/></draw:frame></text:p>"
           "<text:p><draw:frame svg:width=\"1cm\" svg:height=\"1cm\" text:anchor-type=\"as-char\">"
           "<draw:object xlink:href=\"" + base + "/odf-object.ods\" xlink:type=\"simple\" xlink:show=\"embed\" "
           "xlink:actuate=\"onLoad\"/></draw:frame></text:p>"
           "<text:section text:name=\"linked\"><text:section-source xlink:href=\"" + base +
           "/odf-section.odt\" xlink:type=\"simple\"/><text:p>old section</text:p></text:section>"
           "</office:text></office:body></office:document>\n";
}

// A flat OpenDocument presentation with a linked picture on its slide.
std::string FlatPresentation(const std::string& base) {
    // Differs from FlatText in its mimetype and body element; the text box gives the slide
    // something to show without the picture.
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document ") + kOpenDocumentNamespaces +
           " office:version=\"1.2\" office:mimetype=\"application/vnd.oasis.opendocument.presentation\">"
           "<office:body><office:presentation><draw:page draw:name=\"one\">"
           "<draw:frame svg:x=\"1cm\" svg:y=\"1cm\" svg:width=\"10cm\" svg:height=\"2cm\"><draw:text-box>"
           "<text:p>A slide with remote parts</text:p></draw:text-box></draw:frame>"
           "<draw:frame svg:x=\"1cm\" svg:y=\"4cm\" svg:width=\"4cm\" svg:height=\"4cm\">"
           "<draw:image xlink:href=\"" + base + "/slide-picture.png\" xlink:type=\"simple\" xlink:show=\"embed\" "
           "xlink:actuate=\"onLoad\"/></draw:frame></draw:page></office:presentation></office:body>"
           "</office:document>\n";
}

}  // namespace

std::vector<RemoteDocument> RemoteDocuments(const std::string& base) {
    // These three are used under several names, so they are built once and copied into the
    // entries. Entries without a third value keep presentation at false.
    const std::string page = WebPage(base), docx = Docx(base), rtf = Rtf(base);
    return {
        // A web page under every name of a Word or PowerPoint file.
        {"page.doc", page},
        {"page.docx", page},
        {"page.rtf", page},
        {"page.ppt", page, true},
        {"page.pptx", page, true},
        {"remote.docx", docx},
        {"docx-as.doc", docx},
        {"remote.rtf", rtf},
        {"rtf-as.doc", rtf},
        {"flat-text.doc", FlatText(base)},
        {"flat-slides.ppt", FlatPresentation(base), true},
    };
}

}  // namespace quillet::test
