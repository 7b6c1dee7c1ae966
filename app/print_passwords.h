// The printed password lists: File > Print > "by Service", "by URL" and "by Name".
//
// One procedure serves the three; each entry point names its order, which gives the key
// the records are read in, the report (title) and the progress window. The list is of
// one user's records: SelectUsers asks whose (with the user's password unless it is "Not
// Required"); a cancelled choice ends the procedure at once. Then a progress window
// ("Generating Report") reads that user's records through a view in the key's order,
// names compared without regard to case, and prints 25 detail bands per timer tick into
// page files; its percentage rests on an estimate of 500 records, so it reaches 100 at
// the 500th record and stays there. "Cancel" ends it with nothing shown or printed. When
// every record is printed, the preview shows the pages; its "Print" prints them on the
// chosen printer. Whatever happens, the page files are removed when the report closes.
//
// Failures: a view that cannot be set up says so (standard message 36) and prints
// nothing, since a list without its filter would hold every user's passwords; a user
// without records gets no preview; a read that fails other than at the end says so
// (message 35) and the pages printed so far go to the preview. A list that cannot be
// made whole (no printer to lay the pages out for, a page file that cannot be written)
// says why once the progress window has closed, and shows no preview.
#pragma once

namespace kv {

enum class PrintOrder { kService, kUrl, kName };

void PrintPasswords(PrintOrder order);

// The menu's three procedures, one per order.
void PrintP_KeyService();
void PrintP_KeyURL();
void PrintP_KeyName();

}  // namespace kv
