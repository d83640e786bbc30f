#pragma once
// The document-wide features of the merged file, gathered from the inputs'
// units in input order: one name tree of destinations, one form, the page
// labels and the layers. Values are in output numbers.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "pdf/merge/unit_features.h"
#include "pdf/reader/pdf_object.h"

namespace quillet {

struct MergedForm {
    bool present = false;  // some input had a form
    std::vector<PdfObject> fields;
    // The top-level field names used so far, as text (see FieldNameText).
    std::unordered_set<std::u16string> names;
    std::unordered_map<std::u16string, int> nextNumber;  // where the search for a free name goes on
    PdfObject resources;  // /DR: resource dictionaries, the first input's entry for a name counting
    bool hasAppearance = false;  // /DA and /Q: the first input's that has them
    std::string appearance;
    bool hasQuadding = false;
    double quadding = 0;
    bool needAppearances = false;
    std::int32_t signatureFlags = 0;
    std::vector<PdfObject> calculationOrder;
};

struct MergedLayers {
    bool present = false;
    std::vector<PdfObject> groups, on, off, radioGroups, locked, usage;
    // Each input's /Order, or its groups when it has none (used when some
    // other input has an /Order, so that its layers still show).
    std::vector<std::pair<bool, std::vector<PdfObject>>> orders;
};

// One input's page labels, placed in the merged page order.
struct MergedLabels {
    std::int32_t firstPage = 0;  // the output index of the input's first page
    std::int32_t pageCount = 0;
    bool has = false;            // the input has labels of its own
    std::vector<PageLabelRange> ranges;
};

struct MergedFeatures {
    // Output name -> destination; names are unique.
    // The destination as PDF text: a large name list waits for the output
    // at a few bytes a name.
    std::vector<std::pair<std::string, std::string>> destinations;
    std::unordered_set<std::string> destinationNames;
    std::unordered_map<std::string, int> nextDestinationNumber;  // where the search for a free name goes on
    MergedForm form;
    std::vector<MergedLabels> labels;
    bool anyLabels = false;
    MergedLayers layers;
};

}  // namespace quillet
