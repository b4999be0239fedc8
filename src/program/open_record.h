#pragma once
// The accession number open on the form: its number and texts, its
// per-record lock, and the flags the commands, the save, the activation and
// the close query act on. The record's fields themselves are the form's
// controls. All of it is zero or empty when the program starts.
#include <string>

namespace kv {

struct OpenRecord {
  // The open accession number (0 none), its six-digit text and its decimal
  // text for the index writers.
  int tourokuNumber = 0;
  std::u16string tourokuNumberText;
  std::u16string indexAccessionText;

  // The result of the last per-record lock request: above 0 held. The lock
  // is that of lockedTourokuNumber, which tourokuNumber need not be any
  // more once a caller has put the next number there.
  int recordLockHeld = 0;
  int lockedTourokuNumber = 0;

  // The record in the form was loaded or edited since the last save,
  // cancel or reset; the close query offers to save it.
  int recordModified = 0;
  // 1 when the opened number was already registered: such a save does not
  // count in the counters. Set by the opening of a number, cleared by the
  // fetched-record reset; a lookup puts back what it held before its reset.
  int existingRecordFlag = 0;
  // An accession number is open for editing: set when the opening of a
  // number succeeded, cleared when the order receipt puts the next order
  // line on the form and when a cancel resets the form. The order receipt's
  // register button saves only while it is set.
  int numberOpen = 0;
};

}  // namespace kv
