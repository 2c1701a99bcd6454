#include "commdlg/browse.h"

#include "commdlg/nvo_commdlg.h"

void browse_clicked(const BrowseRow& clicked_row) {
  // Our own copy: the row may belong to a window that closes during the dialog.
  const BrowseRow row = clicked_row;
  nvo_commdlg dialogs;
  const std::string ls_path = dialogs.opendialog(row.path_text());
  if (dialogs.memoryerror) return;  // keep the stored path rather than erase it
  // Nothing chosen. The dialog has no owner, so the field may have been
  // edited, or its stored path changed, while it was open; putting back the
  // text it had when the dialog opened would undo that.
  if (dialogs.filecount == 0) return;
  if (row.window_alive && !row.window_alive()) return;
  row.set_path_text(ls_path);
  row.run_modified();
}
