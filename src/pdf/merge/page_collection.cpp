// The catalog walk and its two fallbacks, with their reason texts and log lines.
#include "pdf/merge/page_collection.h"

#include <unordered_set>

namespace quillet {
namespace {

void LogRootEntry(MergeLog& log, const PdfDocument& document, const PdfObject& root) {
    if (!log.Debug() || root.kind != PdfObjectKind::Reference) return;
    const XrefEntry* entry = document.FindXrefEntry(root.refNum);
    if (!entry) {
        log.LogDebug(u"[dbg] xref 无条目 %d\n", {root.refNum});
        return;
    }
    // The entry as type, a and b: where in the file, or which object stream.
    const bool inFile = entry->kind == XrefKind::InFile;
    const int cached = document.IsCached(root.refNum) ? 1 : 0;
    log.LogDebug(u"[dbg] xref[%d] type=%d a=%lld b=%d cached=%d\n",
                 {root.refNum, static_cast<std::int32_t>(entry->kind), inFile ? entry->offset : entry->stream,
                  inFile ? entry->generation : entry->index, cached});
}

std::int32_t XrefCount(const PdfDocument& document) { return static_cast<std::int32_t>(document.Xref().size()); }

// A tree whose walk gave fewer pages than its root declares lost a branch
// (one that failed, or the walk's work bound stopped a tree that shares
// subtrees over and over): the input is merged, but not as complete.
void NoteMissingPages(MergeUnit& unit, PdfDocument& document, const PdfObject& pagesRoot, std::size_t found) {
    const PdfObject& root = document.DereferenceRef(pagesRoot, 1);
    const PdfObject* count = root.kind == PdfObjectKind::Dictionary ? FindEntry(root, "Count") : nullptr;
    if (!count) return;
    const PdfObject& declared = document.DereferenceRef(*count, 1);
    if (declared.kind != PdfObjectKind::Number || found == 0) return;
    const std::int32_t expected = ToInt32(declared.number);
    if (static_cast<std::int64_t>(found) >= expected) return;
    unit.incomplete = true;
    unit.log.LogNote(u"[PdfMerger] 页面树只取到 %d 页，少于它声明的 %d 页: %s\n",
                     {static_cast<std::int32_t>(found), expected, unit.path});
}

// The inheritable attributes of a page found outside the tree, from the
// ancestors its /Parent chain names, nearest first; each node is visited
// once, so a chain that loops ends. The page itself may be a stream typed
// /Page.
std::array<PdfObject, kInheritedKeys.size()> AttributesFromParents(PdfDocument& document, std::int32_t page) {
    std::array<PdfObject, kInheritedKeys.size()> values;
    std::array<bool, kInheritedKeys.size()> found{};
    std::unordered_set<std::int32_t> visited{page};
    const PdfObject* node = &document.ResolveObjectRef(page);
    // Only the page may be a stream: an ancestor that is not a dictionary ends the chain.
    while (node->kind == PdfObjectKind::Dictionary || node->kind == PdfObjectKind::Stream) {
        const PdfObject* parent = FindEntry(*node, "Parent");
        if (!parent || parent->kind != PdfObjectKind::Reference || !visited.insert(parent->refNum).second) break;
        node = &document.ResolveObjectRef(parent->refNum);
        if (node->kind != PdfObjectKind::Dictionary) break;
        for (std::size_t i = 0; i < kInheritedKeys.size(); ++i)
            if (const PdfObject* value = FindEntry(*node, kInheritedKeys[i]); value && !found[i]) {
                values[i] = *value;
                found[i] = true;
            }
    }
    return values;
}

}  // namespace

bool CollectPageTree(MergeUnit& unit, PdfDocument& document, std::u16string& reason) {
    ObjectNumberMap map;
    return CollectPageTree(unit, document, reason, map);
}

bool CollectPageTree(MergeUnit& unit, PdfDocument& document, std::u16string& reason, ObjectNumberMap& map) {
    MergeLog& log = unit.log;
    PdfObject root;
    if (const PdfObject* entry = FindEntry(document.Trailer(), "Root")) {
        root = *entry;
    } else {
        std::int32_t catalogNumber = document.FindCatalog();
        if (catalogNumber <= 0) {
            reason += u"未找到Catalog; ";
            return false;
        }
        root = MakeReference(catalogNumber);
    }
    LogRootEntry(log, document, root);
    bool isReference = root.kind == PdfObjectKind::Reference;
    PdfObject catalog = isReference ? document.Dereference(document.ResolveObject(root.refNum), 1) : root;
    log.LogDebug(u"[dbg] rootRef type=%d refNum=%d rootType=%d xrefHas=%d\n",
                 {static_cast<std::int32_t>(root.kind), isReference ? root.refNum : -1,
                  static_cast<std::int32_t>(catalog.kind),
                  isReference && document.FindXrefEntry(root.refNum) ? 1 : 0});
    if (catalog.kind != PdfObjectKind::Dictionary) {
        reason += u"Catalog解引用失败; ";
        return false;
    }
    const PdfObject* pages = FindEntry(catalog, "Pages");
    if (!pages) {
        reason += u"Catalog无/Pages; ";
        return false;
    }
    const std::size_t before = unit.pages.size();
    if (!WalkPageNode(unit, document, *pages, InheritedAttributes{}, map)) {
        reason += u"页面树遍历失败; ";
        return false;
    }
    NoteMissingPages(unit, document, *pages, unit.pages.size() - before);
    return true;
}

bool CollectDocumentPages(MergeUnit& unit, PdfDocument& document, ObjectNumberMap* pagesMap) {
    MergeLog& log = unit.log;
    const std::u16string& path = unit.path;
    std::u16string reason;
    std::size_t before = unit.pages.size();
    ObjectNumberMap map;
    // The map of the walk that gave the pages goes to the caller, who copies
    // more of the input with it.
    auto done = [&] {
        if (pagesMap) *pagesMap = std::move(map);
        return true;
    };
    bool walked = CollectPageTree(unit, document, reason, map);
    if (unit.pages.size() > before) {
        if (walked) return done();
    } else {
        reason += u"收集到0页; ";
    }
    log.LogNote(u"[PdfMerger] 常规路径未取到页面: %s 原因=%s xref条目=%d\n", {path, reason, XrefCount(document)});

    if (document.RebuildByScanning()) {
        std::u16string again;
        std::size_t beforeRebuilt = unit.pages.size();
        map = {};
        if (CollectPageTree(unit, document, again, map) && unit.pages.size() > beforeRebuilt) {
            log.LogNote(u"[PdfMerger] 扫描重建后取到页面: %s\n", {path});
            return done();
        }
        reason += u"重建后:";
        reason += again;
    } else {
        reason += u"扫描重建未找到任何对象; ";
    }

    std::vector<std::int32_t> pageNumbers = document.CollectPageObjects();
    if (!pageNumbers.empty()) {
        std::size_t beforeScan = unit.pages.size();
        map = {};
        for (std::int32_t number : pageNumbers) {
            const auto values = AttributesFromParents(document, number);
            InheritedAttributes inherited{};
            for (std::size_t i = 0; i < values.size(); ++i)
                if (values[i].kind != PdfObjectKind::Null) inherited[i] = &values[i];
            WalkPageNode(unit, document, MakeReference(number), inherited, map);
        }
        if (unit.pages.size() > beforeScan) {
            // Pages no tree leads to: their order and completeness are a guess.
            unit.incomplete = true;
            log.LogNote(u"[PdfMerger] 直接扫描页面对象取到 %d 页: %s\n",
                        {static_cast<std::int32_t>(unit.pages.size() - beforeScan), path});
            return done();
        }
        reason += u"页面对象扫描后仍为0页; ";
    }
    log.LogNote(u"[PdfMerger] 诊断: %s 原因=%s xref条目=%d\n", {path, reason, XrefCount(document)});
    return false;
}

}  // namespace quillet
