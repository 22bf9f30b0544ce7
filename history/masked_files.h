// Which way a file the packer copies is masked, known by its own name: the
// history files by their elements, the history exports by their columns,
// everything else (logs, tunnel logs) as text. The way is also what the
// manifest's "mascarado" row tells, and what a later scan of an older
// archive's entries goes by.
#pragma once

#include <cstdint>

#include "common/masked_copy.h"

enum class MaskWay { text, historyFile, historyExport };

// term_NN.hst: historyFile; termNN_ZV_*.txt: historyExport; anything else:
// text. Letters in either case, as Windows names go; a path is read by its
// last name.
MaskWay maskWayFor(const char* fileName);

// The way's name in the manifest: "texto", "historico" or "exportacao".
const char* maskWayName(MaskWay way);

// How the column being read is masked: held back until its end, a kept tag's
// text that may be of the tag's shape; or through the text rules as it comes.
enum class ColumnRead : uint8_t { whole, streamed };

// An export's columns between buffers: the column being read, how, the scan
// of its text so far, and what was masked in the export.
struct ExportMaskState {
    int column = 0;
    ColumnRead read = ColumnRead::streamed;
    CardMaskStream field;
    CardMaskCounts counts;
};

// The export's column masker as a copy filter over one export's bytes.
platform::CopyFilter exportMaskFilter(ExportMaskState* state);

// copyFileMasked's copy (error 80 when target is there, the source's time of
// last write, no partial copy left) the given way. historyExport re-masks an
// export text an older kit wrote, column by column with the tag table: a
// column that holds a kept tag's text stays whole when the text is of the
// tag's shape (tag_shapes.h), every other one is scanned on its own.
bool copyFileMaskedAs(MaskWay way, const platform::FilePlace& source,
                      const platform::FilePlace& target, MaskedCopy* copy);
