#pragma once
// What the combine stage takes from one input besides its objects and pages:
// its named destinations, its form, its own bookmarks, its page labels and
// its layers. Values are in the unit's local numbers, references to pages
// already settled (to the page's local number, or null); the combine stage
// adds the input's base to them.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "pdf/reader/pdf_object.h"

namespace quillet {

// The input's named destinations: those of the /Names /Dests tree and of the
// older catalog /Dests dictionary, under one list of names. Links in the
// unit's text refer to a name by its index here (a mark), so that the
// combine stage can rename it when an earlier input has the same name.
struct DestinationNames {
    std::vector<std::string> names;    // distinct, as string bytes
    std::vector<PdfObject> values;     // the destination of each name
    // A name as a destination gives it ('n' + the name's bytes as read, or
    // 's' + a string's bytes) -> its index.
    std::unordered_map<std::string, std::int32_t> lookup;

    // The index of the name a destination value uses (a Name or a String),
    // or -1 when the value is no name of this input.
    std::int32_t Find(const PdfObject& value) const;
};

// A field at the top of the input's field tree: these are the names that
// must differ between inputs, so that each file's fields stay its own.
struct TopField {
    PdfObject field;             // a reference to it (local number), or the field itself
    bool named = false;          // it has a /T
    std::string name;            // the /T
    bool ownAppearance = false;  // it has a /DA of its own
    bool ownQuadding = false;    // it has a /Q of its own
    // In the input's /Fields. A named field below top-level fields without
    // /T is not, but its name begins full names all the same.
    bool listed = true;
};

struct InputForm {
    bool present = false;        // the catalog has an /AcroForm
    std::vector<TopField> fields;
    PdfObject resources;         // /DR as a dictionary of resource dictionaries, or null
    bool hasAppearance = false;  // /DA: the default appearance of variable text
    std::string appearance;
    bool hasQuadding = false;    // /Q
    double quadding = 0;
    bool needAppearances = false;
    std::int32_t signatureFlags = 0;        // /SigFlags
    std::vector<PdfObject> calculationOrder;  // /CO
};

// One item of the input's own outline, in preorder.
struct OutlineEntry {
    std::int32_t parent = -1;  // index of the parent item; -1 at the input's top level
    PdfObject title;           // a String
    PdfObject destination;     // /Dest, or null
    PdfObject action;          // /A, or null
    PdfObject colour;          // /C, or null
    PdfObject flags;           // /F, or null
    bool open = false;         // its children are shown
};

struct PageLabelRange {
    std::int32_t firstPage = 0;  // index of the range's first page within the input
    PdfObject label;             // the page label dictionary (/S, /P, /St)
};

// The input's optional content: its groups and its default configuration.
struct InputLayers {
    bool present = false;
    std::vector<PdfObject> groups;   // /OCGs
    bool hasOrder = false;
    std::vector<PdfObject> order;    // /D /Order, its items
    std::vector<PdfObject> on;       // groups shown
    std::vector<PdfObject> off;      // groups hidden (a base state of OFF already applied)
    std::vector<PdfObject> radioGroups;
    std::vector<PdfObject> locked;
    std::vector<PdfObject> usage;    // /AS
};

struct UnitFeatures {
    DestinationNames destinations;
    InputForm form;
    std::vector<OutlineEntry> outline;
    bool hasPageLabels = false;
    std::vector<PageLabelRange> pageLabels;  // ascending, within the input's pages
    InputLayers layers;

    // About what the values above take in memory: a large outline or name
    // list counts against the memory a merge keeps in flight.
    std::size_t ApproximateBytes() const;
};

}  // namespace quillet
