// The report preview: ReportPreview and its two dialogs, Preview:JumpToPage and
// Preview:SelectDisplay.
//
// ReportPreview shows the page files of a finished report (its page queue, one name per
// page in page order) before anything is printed: one page at a zoom, or a grid of
// thumbnails of `across` by `down` pages. The person pages with the View menu, Page Up
// and Page Down or the page spin, zooms with the Zoom menu or the tool bar's zoom button,
// clicks a thumbnail to see that page at the page's width and the zoomed page to go back
// to the thumbnails, and ends with Print or Exit. The page files stay the report's: the
// report removes them when it closes.
#pragma once

#include <cstdint>

#include "runtime/queue.h"

namespace kv {

// Shows the pages named in `pages` (its first field). CallResponse on return: 1 when the
// person chose Print, 2 otherwise.
void ReportPreview(QueueDecl& pages);

// The page the person chose, from 1 to `total`; `current` when cancelled.
int32_t PreviewJumpToPage(int32_t current, int32_t total);

// Lets the person change the thumbnails per row and per column (each 1 to 10) in place.
void PreviewSelectDisplay(int32_t& across, int32_t& down);

}  // namespace kv
