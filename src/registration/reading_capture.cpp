/*
 * Gathers readings between a name field's Enter and Exit: Enter empties Lyomi and hooks the
 * application, each finished conversion appends to the caption, and Exit unhooks and moves the
 * total to the partner field.
 */
#include "registration/reading_capture.h"

#include <string>

#include "controls/controls.h"
#include "formats/kana_reading.h"
#include "program/program.h"

namespace kv {

void CaptureImeReading(Program& program, std::u16string_view halfWidthReading) {
  if (program.tanmatu.autoYomiFlag == 0 || halfWidthReading.empty()) return;
  Label& yomi = *program.form().Lyomi;
  yomi.SetCaption(yomi.Caption() + std::u16string(halfWidthReading));
}

void NameFieldEnter(Program& program) {
  if (program.tanmatu.autoYomiFlag != 1) return;
  program.form().Lyomi->SetCaption(u"");
  // The callback runs after this function has returned, so it keeps a pointer to the program,
  // which must outlive the hook.
  Program* p = &program;
  program.application().OnImeCompositionEnded = [p](std::u16string_view reading) {
    CaptureImeReading(*p, reading);
  };
  program.entry.readingHookInstalled = true;
}

void NameFieldExit(Program& program, Edit& readingField) {
  if (program.tanmatu.autoYomiFlag != 1) return;
  program.application().OnImeCompositionEnded = nullptr;
  program.entry.readingHookInstalled = false;
  Label& yomi = *program.form().Lyomi;
  if (!yomi.Caption().empty()) {
    std::u16string reading = ToFullWidthKatakana(yomi.Caption());
    if (readingField.Text().empty()) {
      readingField.SetText(std::move(reading));
    } else {
      readingField.SetText(readingField.Text() + u"\u3000" + reading);
    }
  }
  yomi.SetCaption(u"");
}

}  // namespace kv
