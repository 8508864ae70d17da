#pragma once
// A study's table as text: the command line prints it, the Study window copies and
// exports it, so the two give the same bytes for the same study.
//
//   Text: a tab-separated table, a line per variant, a column per parameter and output.
//   Json: {"parameters": [...], "outputs": [...], "variants": [...]}.
//   Csv:  long form, a line per variant and quantity, with names and units.
//
// A study run in slices writes JSON lines: a header with the slice, then one variant a
// line; the parts merged give the table of the whole study.
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/study.h"

namespace ox::cli {

enum class StudyFormat { Text, Json, Csv };

void WriteStudy(std::ostream& out, const StudyTable& study, StudyFormat format);
std::string StudyText(const StudyTable& study, StudyFormat format);

// The part of slice k of n: the header line, then the table's variants, a line each.
void WriteStudySlice(std::ostream& out, const StudyTable& study, long k, long n);

// Why parts of a study do not make one.
class StudyMergeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
// The parts (files) joined into the table of the whole study; StudyMergeError saying
// what is wrong (a part missing or given twice, a part of another study, ...).
StudyTable MergeStudyParts(const std::vector<std::string>& parts);

}  // namespace ox::cli
