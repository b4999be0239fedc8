#pragma once
// The index words of a saved record on the form: the pipeline from the
// record text to the final words in LBindex, their writing into the bucket
// files at once or through the delayed queue LBtienIndex, and the queue's
// switch CBtienindex ("遅延書き込み", terminal option 12).
//
// The working lists are the form's hidden list boxes: LBhitKey (sorted; the
// save puts its holdings keys there first), LBhitKey2, LBkari2, LBindex
// (sorted) and LBkari (unsorted scratch). The index writes no log line and
// shows no message, except the one report of a pass whose buckets could not
// be read or written.
#include <string_view>

namespace kv {

class Program;

// The index-word pipeline of one saved record (ACCESSION, its bibliographic
// text as built): BuildIndexKeys, and, when that leaves a remainder, the
// dictionaries, the lower-casing of LBhitKey, the segmentation and the final
// words, copied to LBindex, then queued when tienIndexFlag is 1 or written
// at once. kIndexKeyWritten, or the first bucket file error (reported once).
int IndexWordPipeline(Program& program, int accession, std::u16string_view recordText);

// Every key of LBindex of more than two units, cut to 50, into its bucket.
// A refused lock loses that key silently; a bucket that cannot be read or
// written is passed over, and the pass reports the first such error once at
// its end. kIndexKeyWritten, or that error's code.
int WriteIndexKeys(Program& program, int accession);

// Every item of LBindex appended to LBtienIndex as accession text, ",", key.
void QueueTienIndexKeys(Program& program, int accession);

// Every queued line into its bucket, in queue order, under the hourglass;
// the queue keeps its lines. Errors as WriteIndexKeys, with one log line
// besides the message. kIndexKeyWritten, or the first error's code.
int WriteTienIndexKeys(Program& program);

// A bucket or full-text file that could not be read or written, shown as
// the class library's file error display shows it.
void ShowIndexFileError(Program& program, std::u16string_view text);

// The click handler of CBtienindex: row 12 of the options grid, the flag,
// the panel's changed mark.
void CBtienindexClick(Program& program);

}  // namespace kv
