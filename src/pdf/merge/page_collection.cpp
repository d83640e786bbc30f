// The catalog walk and its two fallbacks, with their reason texts and log lines.
#include "pdf/merge/page_collection.h"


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

}  // namespace

bool CollectPageTree(MergeUnit& unit, PdfDocument& document, std::u16string& reason) {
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
    ObjectNumberMap map;
    if (!WalkPageNode(unit, document, *pages, InheritedAttributes{}, map)) {
        reason += u"页面树遍历失败; ";
        return false;
    }
    return true;
}

bool CollectDocumentPages(MergeUnit& unit, PdfDocument& document) {
    MergeLog& log = unit.log;
    const std::u16string& path = unit.path;
    std::u16string reason;
    std::size_t before = unit.pages.size();
    bool walked = CollectPageTree(unit, document, reason);
    if (unit.pages.size() > before) {
        if (walked) return true;
    } else {
        reason += u"收集到0页; ";
    }
    log.LogNote(u"[PdfMerger] 常规路径未取到页面: %s 原因=%s xref条目=%d\n", {path, reason, XrefCount(document)});

    if (document.RebuildByScanning()) {
        std::u16string again;
        std::size_t beforeRebuilt = unit.pages.size();
        if (CollectPageTree(unit, document, again) && unit.pages.size() > beforeRebuilt) {
            log.LogNote(u"[PdfMerger] 扫描重建后取到页面: %s\n", {path});
            return true;
        }
        reason += u"重建后:";
        reason += again;
    } else {
        reason += u"扫描重建未找到任何对象; ";
    }

    std::vector<std::int32_t> pageNumbers = document.CollectPageObjects();
    if (!pageNumbers.empty()) {
        std::size_t beforeScan = unit.pages.size();
        ObjectNumberMap map;
        for (std::int32_t number : pageNumbers)
            WalkPageNode(unit, document, MakeReference(number), InheritedAttributes{}, map);
        if (unit.pages.size() > beforeScan) {
            log.LogNote(u"[PdfMerger] 直接扫描页面对象取到 %d 页: %s\n",
                        {static_cast<std::int32_t>(unit.pages.size() - beforeScan), path});
            return true;
        }
        reason += u"页面对象扫描后仍为0页; ";
    }
    log.LogNote(u"[PdfMerger] 诊断: %s 原因=%s xref条目=%d\n", {path, reason, XrefCount(document)});
    return false;
}

}  // namespace quillet
