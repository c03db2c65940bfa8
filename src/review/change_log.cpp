/*
 * Renders the review's change records as one tab-separated string, looking up each record's table
 * entry to fill the last two columns.
 */
#include "review/change_log.h"

#include "review/replace_rules.h"

namespace tagmend {

std::string ChangeLogText(const ChangeTable& table, const ChangeLog& log) {
  // An empty log yields this line alone.
  std::string text = "load\tfield\tbefore\tafter\tline\tentry\n";
  for (const ValueChange& change : log) {
    const ChangeEntry& entry = table.At(change.entry);
    // The heading as the review writes it, without its leading blank.
    const std::string heading = RuleHeading(entry).substr(1);
    text += std::to_string(change.loadNumber);
    text += '\t';
    text += change.field;
    text += '\t';
    text += change.before;
    text += '\t';
    text += change.after;
    text += '\t';
    // The entry's stored line number, not `change.entry`, its position in the table.
    text += std::to_string(entry.lineNumber);
    text += '\t';
    text += heading;
    text += '\n';
  }
  return text;
}

}  // namespace tagmend
