// The application's table of contents: every window definition (by its "MODULE$LABEL"
// name) and every procedure the frame's menu starts, registered in one place. The
// desktop program calls RegisterProcedures before its first thread runs; tests call it
// before they start the program body, and may then replace a menu item's procedure.
#pragma once

namespace kv {

void RegisterProcedures();

}  // namespace kv
