#pragma once
// The dialog object: the Windows common dialogs (open file, save file, print,
// page setup, font, colour), the shell's folder browser and the printer
// settings of the print spooler behind a few plain functions. A caller sets
// the public variables, calls one function and reads the outcome from the
// result and from the same variables. Nothing resets a variable that a call
// does not write, so an instance keeps each result until a later call
// overwrites it. Instances share nothing (but the test seams below).
//
// Everything runs on the calling (user-interface) thread; a dialog function
// returns when the user closes the dialog.
//
// Mapping of the object's scalar types: integer = std::int16_t,
// uint = std::uint16_t, long = std::int32_t, ulong = std::uint32_t;
// string = std::string holding bytes in the ANSI code page; blob =
// std::string of raw bytes. Handles and addresses keep their full width
// (HWND, HANDLE, pointers). Blocks handed to Windows are the SDK's own
// structures, sized with sizeof.
#include <windows.h>
#include <commdlg.h>
#include <shlobj.h>
#include <winspool.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

// The value that of_printer reads into, or takes from, its `outpara`
// argument: a text (commands 1, 2: driver and port name), a 32-bit number
// (3, 4: status and attribute words) or a 16-bit unsigned number (7: the
// orientation read; 103: the orientation to set). A read command replaces
// the whole value; a command that fails leaves it as the caller passed it.
using printer_value = std::variant<std::monostate, std::string, std::int32_t, std::uint16_t>;

class nvo_commdlg {
 public:
  // constructor event: prepares the colour dialog's record.
  nvo_commdlg();
  // destroy event.
  ~nvo_commdlg();
  // The colour record points into the object itself.
  nvo_commdlg(const nvo_commdlg&) = delete;
  nvo_commdlg& operator=(const nvo_commdlg&) = delete;

  // --- Public instance variables (inputs and results) --------------------
  std::int32_t flags = 0;          // ofn_, pd_ or cf_ flag word of the file, print and font dialogs
  HWND hwndparent = nullptr;       // owner of the dialogs; null = no owner
  std::string filter;              // descriptions and patterns alternating, TAB-separated
  std::int16_t filterindex = 1;    // 1-based pair selected at start
  std::string initialdir;          // initial directory of the file dialogs
  std::string title;               // caption of the file dialogs
  std::string filename;            // chosen file without its directory (savedialog also proposes it)
  std::vector<std::string> files;  // every chosen name without directory; files[0] is the first
  std::string pathname;            // directory of the chosen path, without the separating "\"
  std::int16_t filecount = 0;      // number of entries in files
  std::int16_t frompage = 1;       // print range and copies of the print dialog
  std::int16_t topage = 1;
  std::int16_t minpage = 1;
  std::int16_t maxpage = 0;
  std::int16_t copies = 1;
  std::int32_t rgbcolors = 0;      // font colour, a Windows RGB value
  std::int16_t fonttype = 0;       // the ..._fonttype bits
  std::int16_t sizemin = 0;        // smallest and largest point size offered
  std::int16_t sizemax = 0;
  std::string facename;            // font attributes of the font dialog
  std::int32_t height = 0;
  std::int32_t weight = 0;
  bool italic = false;
  bool underline = false;
  bool strikeout = false;
  std::uint32_t bif_returnonlyfsdirs = 1;  // flag word of the folder browser
  // Written by the file dialogs (opendialog, savedialog): true after a call
  // that could not get its memory blocks (the box "分配内存失败!" was shown
  // and no dialog appeared), false after any other call. Lets a caller tell
  // that result from an empty choice.
  bool memoryerror = false;

  // The colour dialog's record, kept for the life of the instance. Its
  // lpCustColors points at ibl_customcolors, which the object owns.
  CHOOSECOLORA istr_choosecolor{};
  std::array<std::int32_t, 16> il_custominitcolors{};  // initial custom colours
  std::array<COLORREF, 16> ibl_customcolors{};          // the 16 custom colours (64 bytes)

  // --- Functions -----------------------------------------------------------
  // Print dialog; true when confirmed (the page and copy variables then hold
  // the dialog's values and the chosen printer became the default).
  bool printdialog();
  // Save-file dialog; true when a name was chosen.
  bool savedialog();
  // Records a default printer (as a DEVNAMES block names it).
  void setprinter(const std::string& printername, const std::string& driver, const std::string& port);
  // Font dialog; true when confirmed.
  bool fontdialog();
  // Shell folder browser owned by awi_parent; the chosen folder's path.
  std::string browseforfolder(HWND awi_parent, const std::string& as_caption);
  // The combination of at least two values (-1 and a box for fewer).
  // (Named with a trailing underscore: the plain name is a C++ operator word.)
  std::int32_t bitor_(const std::vector<std::int32_t>& values);
  // The bytes of source from the 1-based position offset up to the first NUL.
  std::string of_getstringfromblob(const std::string& source, std::int16_t offset);
  // Makes devmode (a copy) the printer's default document settings.
  std::int16_t of_modifyprinter(const std::string& printername, DEVMODEA devmode);
  // Makes the printer the system's default printer.
  std::int16_t of_setdefault(const std::string& printername);
  // Sets the paper of the printer's default document settings.
  std::int16_t of_setpapersize(const std::string& printername, std::int16_t papersize,
                               std::int16_t paperwidth, std::int16_t paperheight);
  // Reads or changes one printer property by command number.
  std::int16_t of_printer(const std::string& printername, std::int16_t command, printer_value& outpara,
                          std::int16_t& papersize, std::int16_t& paperwidth, std::int16_t& paperlength);
  // Page setup dialog owned by hwnd; 1 when confirmed (margins written), else -1.
  std::int16_t of_pagesetup(HWND hwnd, std::int32_t& left, std::int32_t& righte, std::int32_t& top,
                            std::int32_t& bottom);
  // Colour dialog on istr_choosecolor, starting on al_rgbresult, which
  // receives the record's colour afterwards (after a cancel too).
  bool of_choosecolor(std::int32_t& al_rgbresult);
  // Open-file dialog; ls_initstr is the initial directory. The first chosen
  // file's directory and name joined by "\"; ls_initstr when nothing was
  // chosen; "" when memory ran out (memoryerror then true).
  std::string opendialog(const std::string& ls_initstr);

  // --- Shared by the functions ---------------------------------------------
  // LocalAlloc through the test seam below; null when no memory is left.
  static HLOCAL localalloc(UINT uflags, SIZE_T ubytes);
  // LocalFree; a null block is allowed.
  static void localfree(HLOCAL block);
  // Copies text into a block of block_size bytes: cut to block_size - 1
  // bytes (never inside a double-byte character), NUL bytes in the rest of
  // the block. Writes nothing past the block; a block_size of 0 gets nothing.
  static void copy_into_block(char* block, std::size_t block_size, const std::string& text);
  // The file dialogs' filter list built from a TAB-separated filter: every
  // TAB becomes a NUL and two NULs end it (filter.size() + 2 bytes).
  static std::string filter_block(const std::string& filter);
  // The report of a failed allocation: a box titled "错误", "分配内存失败!".
  static void show_memory_error();

  // Keeps the process's working directory across a file dialog, which may
  // change it even when cancelled.
  class working_directory_guard {
   public:
    working_directory_guard();
    ~working_directory_guard();
    working_directory_guard(const working_directory_guard&) = delete;
    working_directory_guard& operator=(const working_directory_guard&) = delete;

   private:
    std::wstring saved_;
  };

  // Seams for tests; empty in the program.
  struct test_hooks_t {
    // Asked before each localalloc; true makes that allocation fail.
    std::function<bool(UINT uflags, SIZE_T ubytes)> fail_alloc;
    // Sees the record of the open or save dialog just before it is shown.
    std::function<void(const OPENFILENAMEA&)> before_file_dialog;
    // Sees, and may change, the font a confirmed font dialog wrote before
    // it is read back (dialogs differ in the bytes they write).
    std::function<void(LOGFONTA&)> after_font_dialog;
    // Sees, and may change, each printer record read from the spooler before
    // it is used (a spooler may report no status at all).
    std::function<void(PRINTER_INFO_2A&)> after_printer_read;
  };
  static test_hooks_t& test_hooks();

  // --- Named constants (the SDK's values) -----------------------------------
  // Open/save dialog flags (long).
  static constexpr std::int32_t ofn_readonly = 0x1;
  static constexpr std::int32_t ofn_overwriteprompt = 0x2;
  static constexpr std::int32_t ofn_hidereadonly = 0x4;
  static constexpr std::int32_t ofn_nochangedir = 0x8;
  static constexpr std::int32_t ofn_showhelp = 0x10;
  static constexpr std::int32_t ofn_enablehook = 0x20;
  static constexpr std::int32_t ofn_enabletemplate = 0x40;
  static constexpr std::int32_t ofn_enabletemplatehandle = 0x80;
  static constexpr std::int32_t ofn_novalidate = 0x100;
  static constexpr std::int32_t ofn_allowmultiselect = 0x200;
  static constexpr std::int32_t ofn_extensiondifferent = 0x400;
  static constexpr std::int32_t ofn_pathmustexist = 0x800;
  static constexpr std::int32_t ofn_filemustexist = 0x1000;
  static constexpr std::int32_t ofn_createprompt = 0x2000;
  static constexpr std::int32_t ofn_shareaware = 0x4000;
  static constexpr std::int32_t ofn_noreadonlyreturn = 0x8000;
  static constexpr std::int32_t ofn_notestfilecreate = 0x10000;
  static constexpr std::int32_t ofn_nonetworkbutton = 0x20000;
  static constexpr std::int32_t ofn_nolongnames = 0x40000;
  static constexpr std::int32_t ofn_explorer = 0x80000;
  static constexpr std::int32_t ofn_nodereferencelinks = 0x100000;
  static constexpr std::int32_t ofn_longnames = 0x200000;

  // Print dialog flags (ulong).
  static constexpr std::uint32_t pd_allpages = 0x0;
  static constexpr std::uint32_t pd_selection = 0x1;
  static constexpr std::uint32_t pd_pagenums = 0x2;
  static constexpr std::uint32_t pd_noselection = 0x4;
  static constexpr std::uint32_t pd_nopagenums = 0x8;
  static constexpr std::uint32_t pd_collate = 0x10;
  static constexpr std::uint32_t pd_printtofile = 0x20;
  static constexpr std::uint32_t pd_printsetup = 0x40;
  static constexpr std::uint32_t pd_nowarning = 0x80;
  static constexpr std::uint32_t pd_returndc = 0x100;
  static constexpr std::uint32_t pd_returnic = 0x200;
  static constexpr std::uint32_t pd_returndefault = 0x400;
  static constexpr std::uint32_t pd_showhelp = 0x800;
  static constexpr std::uint32_t pd_enableprinthook = 0x1000;
  static constexpr std::uint32_t pd_enablesetuphook = 0x2000;
  static constexpr std::uint32_t pd_enableprinttemplate = 0x4000;
  static constexpr std::uint32_t pd_enablesetuptemplate = 0x8000;
  static constexpr std::uint32_t pd_enableprinttemplatehandle = 0x10000;
  static constexpr std::uint32_t pd_enablesetuptemplatehandle = 0x20000;
  static constexpr std::uint32_t pd_usedevmodecopies = 0x40000;
  static constexpr std::uint32_t pd_usedevmodecopiesandcollate = 0x40000;
  static constexpr std::uint32_t pd_disableprinttofile = 0x80000;
  static constexpr std::uint32_t pd_hideprinttofile = 0x100000;
  static constexpr std::uint32_t pd_nonetworkbutton = 0x200000;

  // Font dialog flags (long).
  static constexpr std::int32_t cf_screenfonts = 0x1;
  static constexpr std::int32_t cf_printerfonts = 0x2;
  static constexpr std::int32_t cf_both = 0x3;
  static constexpr std::int32_t cf_showhelp = 0x4;
  static constexpr std::int32_t cf_enablehook = 0x8;
  static constexpr std::int32_t cf_enabletemplate = 0x10;
  static constexpr std::int32_t cf_enabletemplatehandle = 0x20;
  static constexpr std::int32_t cf_inittologfontstruct = 0x40;
  static constexpr std::int32_t cf_usestyle = 0x80;
  static constexpr std::int32_t cf_effects = 0x100;
  static constexpr std::int32_t cf_apply = 0x200;
  static constexpr std::int32_t cf_ansionly = 0x400;
  static constexpr std::int32_t cf_scriptsonly = cf_ansionly;
  static constexpr std::int32_t cf_novectorfonts = 0x800;
  static constexpr std::int32_t cf_nooemfonts = cf_novectorfonts;
  static constexpr std::int32_t cf_nosimulations = 0x1000;
  static constexpr std::int32_t cf_limitsize = 0x2000;
  static constexpr std::int32_t cf_fixedpitchonly = 0x4000;
  static constexpr std::int32_t cf_wysiwyg = 0x8000;
  static constexpr std::int32_t cf_forcefontexist = 0x10000;
  static constexpr std::int32_t cf_scalableonly = 0x20000;
  static constexpr std::int32_t cf_ttonly = 0x40000;
  static constexpr std::int32_t cf_nofacesel = 0x80000;
  static constexpr std::int32_t cf_nostylesel = 0x100000;
  static constexpr std::int32_t cf_nosizesel = 0x200000;
  static constexpr std::int32_t cf_selectscript = 0x400000;
  static constexpr std::int32_t cf_noscriptsel = 0x800000;
  static constexpr std::int32_t cf_novertfonts = 0x1000000;

  // Font type bits (integer).
  static constexpr std::int16_t bold_fonttype = 0x100;
  static constexpr std::int16_t italic_fonttype = 0x200;
  static constexpr std::int16_t regular_fonttype = 0x400;
  static constexpr std::int16_t screen_fonttype = 0x2000;
  static constexpr std::int16_t printer_fonttype = 0x4000;
  // 32768 does not fit a signed 16-bit integer: the bit pattern 0x8000.
  static constexpr std::int16_t simulated_fonttype = static_cast<std::int16_t>(0x8000);

  // Printer enumeration flags (ulong).
  static constexpr std::uint32_t printer_enum_default = 0x1;
  static constexpr std::uint32_t printer_enum_local = 0x2;
  static constexpr std::uint32_t printer_enum_connections = 0x4;
  static constexpr std::uint32_t printer_enum_favorite = printer_enum_connections;
  static constexpr std::uint32_t printer_enum_name = 0x8;
  static constexpr std::uint32_t printer_enum_remote = 0x10;
  static constexpr std::uint32_t printer_enum_shared = 0x20;
  static constexpr std::uint32_t printer_enum_network = 0x40;
  static constexpr std::uint32_t printer_enum_expand = 0x4000;
  static constexpr std::uint32_t printer_enum_container = 0x8000;
  static constexpr std::uint32_t printer_enum_iconmask = 0xff0000;
  static constexpr std::uint32_t printer_enum_icon1 = 0x10000;
  static constexpr std::uint32_t printer_enum_icon2 = 0x20000;
  static constexpr std::uint32_t printer_enum_icon3 = 0x40000;
  static constexpr std::uint32_t printer_enum_icon4 = 0x80000;
  static constexpr std::uint32_t printer_enum_icon5 = 0x100000;
  static constexpr std::uint32_t printer_enum_icon6 = 0x200000;
  static constexpr std::uint32_t printer_enum_icon7 = 0x400000;
  static constexpr std::uint32_t printer_enum_icon8 = 0x800000;

  // DEVMODE field bits (ulong): bit 0 to bit 28.
  static constexpr std::uint32_t dm_orientation = 0x1;
  static constexpr std::uint32_t dm_papersize = 0x2;
  static constexpr std::uint32_t dm_paperlength = 0x4;
  static constexpr std::uint32_t dm_paperwidth = 0x8;
  static constexpr std::uint32_t dm_scale = 0x10;
  static constexpr std::uint32_t dm_position = 0x20;
  static constexpr std::uint32_t dm_nup = 0x40;
  static constexpr std::uint32_t dm_displayorientation = 0x80;
  static constexpr std::uint32_t dm_copies = 0x100;
  static constexpr std::uint32_t dm_defaultsource = 0x200;
  static constexpr std::uint32_t dm_printquality = 0x400;
  static constexpr std::uint32_t dm_color = 0x800;
  static constexpr std::uint32_t dm_duplex = 0x1000;
  static constexpr std::uint32_t dm_yresolution = 0x2000;
  static constexpr std::uint32_t dm_ttoption = 0x4000;
  static constexpr std::uint32_t dm_collate = 0x8000;
  static constexpr std::uint32_t dm_formname = 0x10000;
  static constexpr std::uint32_t dm_logpixels = 0x20000;
  static constexpr std::uint32_t dm_bitsperpel = 0x40000;
  static constexpr std::uint32_t dm_pelswidth = 0x80000;
  static constexpr std::uint32_t dm_pelsheight = 0x100000;
  static constexpr std::uint32_t dm_displayflags = 0x200000;
  static constexpr std::uint32_t dm_displayfrequency = 0x400000;
  static constexpr std::uint32_t dm_icmmethod = 0x800000;
  static constexpr std::uint32_t dm_icmintent = 0x1000000;
  static constexpr std::uint32_t dm_mediatype = 0x2000000;
  static constexpr std::uint32_t dm_dithertype = 0x4000000;
  static constexpr std::uint32_t dm_panningwidth = 0x8000000;
  static constexpr std::uint32_t dm_panningheight = 0x10000000;

  // Orientation (ulong).
  static constexpr std::uint32_t dmorient_portrait = 1;
  static constexpr std::uint32_t dmorient_landscape = 2;

  // Printer attribute bits (ulong).
  static constexpr std::uint32_t printer_attribute_queued = 0x1;
  static constexpr std::uint32_t printer_attribute_direct = 0x2;
  static constexpr std::uint32_t printer_attribute_default = 0x4;
  static constexpr std::uint32_t printer_attribute_shared = 0x8;
  static constexpr std::uint32_t printer_attribute_network = 0x10;
  static constexpr std::uint32_t printer_attribute_hidden = 0x20;
  static constexpr std::uint32_t printer_attribute_local = 0x40;
  static constexpr std::uint32_t printer_attribute_enable_devq = 0x80;
  static constexpr std::uint32_t printer_attribute_keepprintedjobs = 0x100;
  static constexpr std::uint32_t printer_attribute_do_complete_first = 0x200;
  static constexpr std::uint32_t printer_attribute_work_offline = 0x400;
  static constexpr std::uint32_t printer_attribute_enable_bidi = 0x800;
  static constexpr std::uint32_t printer_attribute_raw_only = 0x1000;

  // DocumentProperties modes (ulong).
  static constexpr std::uint32_t dm_in_buffer = 8;
  static constexpr std::uint32_t dm_in_prompt = 4;
  static constexpr std::uint32_t dm_out_buffer = 2;
  static constexpr std::uint32_t dm_out_default = 1;

  // DeviceCapabilities numbers (ulong).
  static constexpr std::uint32_t dc_fields = 1;
  static constexpr std::uint32_t dc_papers = 2;
  static constexpr std::uint32_t dc_papersize = 3;
  static constexpr std::uint32_t dc_minextent = 4;
  static constexpr std::uint32_t dc_maxextent = 5;
  static constexpr std::uint32_t dc_bins = 6;
  static constexpr std::uint32_t dc_duplex = 7;
  static constexpr std::uint32_t dc_size = 8;
  static constexpr std::uint32_t dc_extra = 9;
  static constexpr std::uint32_t dc_version = 10;
  static constexpr std::uint32_t dc_driver = 11;
  static constexpr std::uint32_t dc_binnames = 12;
  static constexpr std::uint32_t dc_enumresolutions = 13;
  static constexpr std::uint32_t dc_filedependencies = 14;
  static constexpr std::uint32_t dc_truetype = 15;
  static constexpr std::uint32_t dc_papernames = 16;
  static constexpr std::uint32_t dc_orientation = 17;
  static constexpr std::uint32_t dc_copies = 18;

  // Paper numbers (uint).
  static constexpr std::uint16_t dmpaper_letter = 1;
  static constexpr std::uint16_t dmpaper_lettersmall = 2;
  static constexpr std::uint16_t dmpaper_tabloid = 3;
  static constexpr std::uint16_t dmpaper_ledger = 4;
  static constexpr std::uint16_t dmpaper_legal = 5;
  static constexpr std::uint16_t dmpaper_statement = 6;
  static constexpr std::uint16_t dmpaper_executive = 7;
  static constexpr std::uint16_t dmpaper_a3 = 8;
  static constexpr std::uint16_t dmpaper_a4 = 9;
  static constexpr std::uint16_t dmpaper_a4small = 10;
  static constexpr std::uint16_t dmpaper_a5 = 11;
  static constexpr std::uint16_t dmpaper_b4 = 12;
  static constexpr std::uint16_t dmpaper_b5 = 13;
  static constexpr std::uint16_t dmpaper_folio = 14;
  static constexpr std::uint16_t dmpaper_quarto = 15;
  static constexpr std::uint16_t dmpaper_10x14 = 16;
  static constexpr std::uint16_t dmpaper_11x17 = 17;
  static constexpr std::uint16_t dmpaper_note = 18;
  static constexpr std::uint16_t dmpaper_env_9 = 19;
  static constexpr std::uint16_t dmpaper_env_10 = 20;
  static constexpr std::uint16_t dmpaper_env_11 = 21;
  static constexpr std::uint16_t dmpaper_env_12 = 22;
  static constexpr std::uint16_t dmpaper_env_14 = 23;
  static constexpr std::uint16_t dmpaper_csheet = 24;
  static constexpr std::uint16_t dmpaper_dsheet = 25;
  static constexpr std::uint16_t dmpaper_esheet = 26;
  static constexpr std::uint16_t dmpaper_env_dl = 27;
  static constexpr std::uint16_t dmpaper_env_c5 = 28;
  static constexpr std::uint16_t dmpaper_env_c3 = 29;
  static constexpr std::uint16_t dmpaper_env_c4 = 30;
  static constexpr std::uint16_t dmpaper_env_c6 = 31;
  static constexpr std::uint16_t dmpaper_env_c65 = 32;
  static constexpr std::uint16_t dmpaper_env_b4 = 33;
  static constexpr std::uint16_t dmpaper_env_b5 = 34;
  static constexpr std::uint16_t dmpaper_env_b6 = 35;
  static constexpr std::uint16_t dmpaper_env_italy = 36;
  static constexpr std::uint16_t dmpaper_env_monarch = 37;
  static constexpr std::uint16_t dmpaper_env_personal = 38;
  static constexpr std::uint16_t dmpaper_fanfold_us = 39;
  static constexpr std::uint16_t dmpaper_fanfold_std_german = 40;
  static constexpr std::uint16_t dmpaper_fanfold_lgl_german = 41;
  static constexpr std::uint16_t dmpaper_iso_b4 = 42;
  static constexpr std::uint16_t dmpaper_japanese_postcard = 43;
  static constexpr std::uint16_t dmpaper_9x11 = 44;
  static constexpr std::uint16_t dmpaper_10x11 = 45;
  static constexpr std::uint16_t dmpaper_15x11 = 46;
  static constexpr std::uint16_t dmpaper_env_invite = 47;
  static constexpr std::uint16_t dmpaper_reserved_48 = 48;
  static constexpr std::uint16_t dmpaper_reserved_49 = 49;
  static constexpr std::uint16_t dmpaper_letter_extra = 50;
  static constexpr std::uint16_t dmpaper_legal_extra = 51;
  static constexpr std::uint16_t dmpaper_tabloid_extra = 52;
  static constexpr std::uint16_t dmpaper_a4_extra = 53;
  static constexpr std::uint16_t dmpaper_letter_transverse = 54;
  static constexpr std::uint16_t dmpaper_a4_transverse = 55;
  static constexpr std::uint16_t dmpaper_letter_extra_transverse = 56;
  static constexpr std::uint16_t dmpaper_a_plus = 57;
  static constexpr std::uint16_t dmpaper_b_plus = 58;
  static constexpr std::uint16_t dmpaper_letter_plus = 59;
  static constexpr std::uint16_t dmpaper_a4_plus = 60;
  static constexpr std::uint16_t dmpaper_a5_transverse = 61;
  static constexpr std::uint16_t dmpaper_b5_transverse = 62;
  static constexpr std::uint16_t dmpaper_a3_extra = 63;
  static constexpr std::uint16_t dmpaper_a5_extra = 64;
  static constexpr std::uint16_t dmpaper_b5_extra = 65;
  static constexpr std::uint16_t dmpaper_a2 = 66;
  static constexpr std::uint16_t dmpaper_a3_transverse = 67;
  static constexpr std::uint16_t dmpaper_a3_extra_transverse = 68;
  static constexpr std::uint16_t dmpaper_user = 256;

  // Page setup dialog flags (ulong).
  static constexpr std::uint32_t psd_defaultminmargins = 0x0;
  static constexpr std::uint32_t psd_inwininiintlmeasure = 0x0;
  static constexpr std::uint32_t psd_minmargins = 0x1;
  static constexpr std::uint32_t psd_margins = 0x2;
  static constexpr std::uint32_t psd_inthousandthsofinches = 0x4;
  static constexpr std::uint32_t psd_inhundredthsofmillimeters = 0x8;
  static constexpr std::uint32_t psd_disablemargins = 0x10;
  static constexpr std::uint32_t psd_disableprinter = 0x20;
  static constexpr std::uint32_t psd_nowarning = 0x80;
  static constexpr std::uint32_t psd_disableorientation = 0x100;
  static constexpr std::uint32_t psd_returndefault = 0x400;
  static constexpr std::uint32_t psd_disablepaper = 0x200;
  static constexpr std::uint32_t psd_showhelp = 0x800;
  static constexpr std::uint32_t psd_enablepagesetuphook = 0x2000;
  static constexpr std::uint32_t psd_enablepagesetuptemplate = 0x8000;
  static constexpr std::uint32_t psd_enablepagesetuptemplatehandle = 0x20000;
  static constexpr std::uint32_t psd_enablepagepainthook = 0x40000;
  static constexpr std::uint32_t psd_disablepagepainting = 0x80000;
  static constexpr std::uint32_t psd_nonetworkbutton = 0x200000;

  // Memory flags.
  static constexpr std::int16_t lmem_zeroinit = 64;
  static constexpr std::uint16_t gmem_moveable = 2;

  // The object's own sizes: the open dialog's buffers.
  static constexpr std::int16_t maxfilename = 260;
  static constexpr std::int16_t maxpathname = 260;
  static constexpr std::int16_t maxfiles = 100;
};

// Every named constant against the SDK's own macro (aliases included).
namespace nvo_commdlg_check {
template <class A, class B>
constexpr bool same(A a, B b) {
  return static_cast<long long>(a) == static_cast<long long>(b);
}
// A 16-bit constant keeps the SDK's bit pattern.
template <class B>
constexpr bool same_bits16(std::int16_t a, B b) {
  return static_cast<std::uint16_t>(a) == static_cast<long long>(b);
}
using c = nvo_commdlg;

static_assert(same(c::ofn_readonly, OFN_READONLY), "");
static_assert(same(c::ofn_overwriteprompt, OFN_OVERWRITEPROMPT), "");
static_assert(same(c::ofn_hidereadonly, OFN_HIDEREADONLY), "");
static_assert(same(c::ofn_nochangedir, OFN_NOCHANGEDIR), "");
static_assert(same(c::ofn_showhelp, OFN_SHOWHELP), "");
static_assert(same(c::ofn_enablehook, OFN_ENABLEHOOK), "");
static_assert(same(c::ofn_enabletemplate, OFN_ENABLETEMPLATE), "");
static_assert(same(c::ofn_enabletemplatehandle, OFN_ENABLETEMPLATEHANDLE), "");
static_assert(same(c::ofn_novalidate, OFN_NOVALIDATE), "");
static_assert(same(c::ofn_allowmultiselect, OFN_ALLOWMULTISELECT), "");
static_assert(same(c::ofn_extensiondifferent, OFN_EXTENSIONDIFFERENT), "");
static_assert(same(c::ofn_pathmustexist, OFN_PATHMUSTEXIST), "");
static_assert(same(c::ofn_filemustexist, OFN_FILEMUSTEXIST), "");
static_assert(same(c::ofn_createprompt, OFN_CREATEPROMPT), "");
static_assert(same(c::ofn_shareaware, OFN_SHAREAWARE), "");
static_assert(same(c::ofn_noreadonlyreturn, OFN_NOREADONLYRETURN), "");
static_assert(same(c::ofn_notestfilecreate, OFN_NOTESTFILECREATE), "");
static_assert(same(c::ofn_nonetworkbutton, OFN_NONETWORKBUTTON), "");
static_assert(same(c::ofn_nolongnames, OFN_NOLONGNAMES), "");
static_assert(same(c::ofn_explorer, OFN_EXPLORER), "");
static_assert(same(c::ofn_nodereferencelinks, OFN_NODEREFERENCELINKS), "");
static_assert(same(c::ofn_longnames, OFN_LONGNAMES), "");

static_assert(same(c::pd_allpages, PD_ALLPAGES), "");
static_assert(same(c::pd_selection, PD_SELECTION), "");
static_assert(same(c::pd_pagenums, PD_PAGENUMS), "");
static_assert(same(c::pd_noselection, PD_NOSELECTION), "");
static_assert(same(c::pd_nopagenums, PD_NOPAGENUMS), "");
static_assert(same(c::pd_collate, PD_COLLATE), "");
static_assert(same(c::pd_printtofile, PD_PRINTTOFILE), "");
static_assert(same(c::pd_printsetup, PD_PRINTSETUP), "");
static_assert(same(c::pd_nowarning, PD_NOWARNING), "");
static_assert(same(c::pd_returndc, PD_RETURNDC), "");
static_assert(same(c::pd_returnic, PD_RETURNIC), "");
static_assert(same(c::pd_returndefault, PD_RETURNDEFAULT), "");
static_assert(same(c::pd_showhelp, PD_SHOWHELP), "");
static_assert(same(c::pd_enableprinthook, PD_ENABLEPRINTHOOK), "");
static_assert(same(c::pd_enablesetuphook, PD_ENABLESETUPHOOK), "");
static_assert(same(c::pd_enableprinttemplate, PD_ENABLEPRINTTEMPLATE), "");
static_assert(same(c::pd_enablesetuptemplate, PD_ENABLESETUPTEMPLATE), "");
static_assert(same(c::pd_enableprinttemplatehandle, PD_ENABLEPRINTTEMPLATEHANDLE), "");
static_assert(same(c::pd_enablesetuptemplatehandle, PD_ENABLESETUPTEMPLATEHANDLE), "");
static_assert(same(c::pd_usedevmodecopies, PD_USEDEVMODECOPIES), "");
static_assert(same(c::pd_usedevmodecopiesandcollate, PD_USEDEVMODECOPIESANDCOLLATE), "");
static_assert(same(c::pd_disableprinttofile, PD_DISABLEPRINTTOFILE), "");
static_assert(same(c::pd_hideprinttofile, PD_HIDEPRINTTOFILE), "");
static_assert(same(c::pd_nonetworkbutton, PD_NONETWORKBUTTON), "");

static_assert(same(c::cf_screenfonts, CF_SCREENFONTS), "");
static_assert(same(c::cf_printerfonts, CF_PRINTERFONTS), "");
static_assert(same(c::cf_both, CF_BOTH), "");
static_assert(same(c::cf_showhelp, CF_SHOWHELP), "");
static_assert(same(c::cf_enablehook, CF_ENABLEHOOK), "");
static_assert(same(c::cf_enabletemplate, CF_ENABLETEMPLATE), "");
static_assert(same(c::cf_enabletemplatehandle, CF_ENABLETEMPLATEHANDLE), "");
static_assert(same(c::cf_inittologfontstruct, CF_INITTOLOGFONTSTRUCT), "");
static_assert(same(c::cf_usestyle, CF_USESTYLE), "");
static_assert(same(c::cf_effects, CF_EFFECTS), "");
static_assert(same(c::cf_apply, CF_APPLY), "");
static_assert(same(c::cf_ansionly, CF_ANSIONLY), "");
static_assert(same(c::cf_scriptsonly, CF_SCRIPTSONLY), "");
static_assert(same(c::cf_novectorfonts, CF_NOVECTORFONTS), "");
static_assert(same(c::cf_nooemfonts, CF_NOOEMFONTS), "");
static_assert(same(c::cf_nosimulations, CF_NOSIMULATIONS), "");
static_assert(same(c::cf_limitsize, CF_LIMITSIZE), "");
static_assert(same(c::cf_fixedpitchonly, CF_FIXEDPITCHONLY), "");
static_assert(same(c::cf_wysiwyg, CF_WYSIWYG), "");
static_assert(same(c::cf_forcefontexist, CF_FORCEFONTEXIST), "");
static_assert(same(c::cf_scalableonly, CF_SCALABLEONLY), "");
static_assert(same(c::cf_ttonly, CF_TTONLY), "");
static_assert(same(c::cf_nofacesel, CF_NOFACESEL), "");
static_assert(same(c::cf_nostylesel, CF_NOSTYLESEL), "");
static_assert(same(c::cf_nosizesel, CF_NOSIZESEL), "");
static_assert(same(c::cf_selectscript, CF_SELECTSCRIPT), "");
static_assert(same(c::cf_noscriptsel, CF_NOSCRIPTSEL), "");
static_assert(same(c::cf_novertfonts, CF_NOVERTFONTS), "");

static_assert(same_bits16(c::bold_fonttype, BOLD_FONTTYPE), "");
static_assert(same_bits16(c::italic_fonttype, ITALIC_FONTTYPE), "");
static_assert(same_bits16(c::regular_fonttype, REGULAR_FONTTYPE), "");
static_assert(same_bits16(c::screen_fonttype, SCREEN_FONTTYPE), "");
static_assert(same_bits16(c::printer_fonttype, PRINTER_FONTTYPE), "");
static_assert(same_bits16(c::simulated_fonttype, SIMULATED_FONTTYPE), "");

static_assert(same(c::printer_enum_default, PRINTER_ENUM_DEFAULT), "");
static_assert(same(c::printer_enum_local, PRINTER_ENUM_LOCAL), "");
static_assert(same(c::printer_enum_connections, PRINTER_ENUM_CONNECTIONS), "");
static_assert(same(c::printer_enum_favorite, PRINTER_ENUM_FAVORITE), "");
static_assert(same(c::printer_enum_name, PRINTER_ENUM_NAME), "");
static_assert(same(c::printer_enum_remote, PRINTER_ENUM_REMOTE), "");
static_assert(same(c::printer_enum_shared, PRINTER_ENUM_SHARED), "");
static_assert(same(c::printer_enum_network, PRINTER_ENUM_NETWORK), "");
static_assert(same(c::printer_enum_expand, PRINTER_ENUM_EXPAND), "");
static_assert(same(c::printer_enum_container, PRINTER_ENUM_CONTAINER), "");
static_assert(same(c::printer_enum_iconmask, PRINTER_ENUM_ICONMASK), "");
static_assert(same(c::printer_enum_icon1, PRINTER_ENUM_ICON1), "");
static_assert(same(c::printer_enum_icon2, PRINTER_ENUM_ICON2), "");
static_assert(same(c::printer_enum_icon3, PRINTER_ENUM_ICON3), "");
static_assert(same(c::printer_enum_icon4, PRINTER_ENUM_ICON4), "");
static_assert(same(c::printer_enum_icon5, PRINTER_ENUM_ICON5), "");
static_assert(same(c::printer_enum_icon6, PRINTER_ENUM_ICON6), "");
static_assert(same(c::printer_enum_icon7, PRINTER_ENUM_ICON7), "");
static_assert(same(c::printer_enum_icon8, PRINTER_ENUM_ICON8), "");

static_assert(same(c::dm_orientation, DM_ORIENTATION), "");
static_assert(same(c::dm_papersize, DM_PAPERSIZE), "");
static_assert(same(c::dm_paperlength, DM_PAPERLENGTH), "");
static_assert(same(c::dm_paperwidth, DM_PAPERWIDTH), "");
static_assert(same(c::dm_scale, DM_SCALE), "");
static_assert(same(c::dm_position, DM_POSITION), "");
static_assert(same(c::dm_nup, DM_NUP), "");
static_assert(same(c::dm_displayorientation, DM_DISPLAYORIENTATION), "");
static_assert(same(c::dm_copies, DM_COPIES), "");
static_assert(same(c::dm_defaultsource, DM_DEFAULTSOURCE), "");
static_assert(same(c::dm_printquality, DM_PRINTQUALITY), "");
static_assert(same(c::dm_color, DM_COLOR), "");
static_assert(same(c::dm_duplex, DM_DUPLEX), "");
static_assert(same(c::dm_yresolution, DM_YRESOLUTION), "");
static_assert(same(c::dm_ttoption, DM_TTOPTION), "");
static_assert(same(c::dm_collate, DM_COLLATE), "");
static_assert(same(c::dm_formname, DM_FORMNAME), "");
static_assert(same(c::dm_logpixels, DM_LOGPIXELS), "");
static_assert(same(c::dm_bitsperpel, DM_BITSPERPEL), "");
static_assert(same(c::dm_pelswidth, DM_PELSWIDTH), "");
static_assert(same(c::dm_pelsheight, DM_PELSHEIGHT), "");
static_assert(same(c::dm_displayflags, DM_DISPLAYFLAGS), "");
static_assert(same(c::dm_displayfrequency, DM_DISPLAYFREQUENCY), "");
static_assert(same(c::dm_icmmethod, DM_ICMMETHOD), "");
static_assert(same(c::dm_icmintent, DM_ICMINTENT), "");
static_assert(same(c::dm_mediatype, DM_MEDIATYPE), "");
static_assert(same(c::dm_dithertype, DM_DITHERTYPE), "");
static_assert(same(c::dm_panningwidth, DM_PANNINGWIDTH), "");
static_assert(same(c::dm_panningheight, DM_PANNINGHEIGHT), "");

static_assert(same(c::dmorient_portrait, DMORIENT_PORTRAIT), "");
static_assert(same(c::dmorient_landscape, DMORIENT_LANDSCAPE), "");

static_assert(same(c::printer_attribute_queued, PRINTER_ATTRIBUTE_QUEUED), "");
static_assert(same(c::printer_attribute_direct, PRINTER_ATTRIBUTE_DIRECT), "");
static_assert(same(c::printer_attribute_default, PRINTER_ATTRIBUTE_DEFAULT), "");
static_assert(same(c::printer_attribute_shared, PRINTER_ATTRIBUTE_SHARED), "");
static_assert(same(c::printer_attribute_network, PRINTER_ATTRIBUTE_NETWORK), "");
static_assert(same(c::printer_attribute_hidden, PRINTER_ATTRIBUTE_HIDDEN), "");
static_assert(same(c::printer_attribute_local, PRINTER_ATTRIBUTE_LOCAL), "");
static_assert(same(c::printer_attribute_enable_devq, PRINTER_ATTRIBUTE_ENABLE_DEVQ), "");
static_assert(same(c::printer_attribute_keepprintedjobs, PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS), "");
static_assert(same(c::printer_attribute_do_complete_first, PRINTER_ATTRIBUTE_DO_COMPLETE_FIRST), "");
static_assert(same(c::printer_attribute_work_offline, PRINTER_ATTRIBUTE_WORK_OFFLINE), "");
static_assert(same(c::printer_attribute_enable_bidi, PRINTER_ATTRIBUTE_ENABLE_BIDI), "");
static_assert(same(c::printer_attribute_raw_only, PRINTER_ATTRIBUTE_RAW_ONLY), "");

static_assert(same(c::dm_in_buffer, DM_IN_BUFFER), "");
static_assert(same(c::dm_in_prompt, DM_IN_PROMPT), "");
static_assert(same(c::dm_out_buffer, DM_OUT_BUFFER), "");
static_assert(same(c::dm_out_default, DM_OUT_DEFAULT), "");

static_assert(same(c::dc_fields, DC_FIELDS), "");
static_assert(same(c::dc_papers, DC_PAPERS), "");
static_assert(same(c::dc_papersize, DC_PAPERSIZE), "");
static_assert(same(c::dc_minextent, DC_MINEXTENT), "");
static_assert(same(c::dc_maxextent, DC_MAXEXTENT), "");
static_assert(same(c::dc_bins, DC_BINS), "");
static_assert(same(c::dc_duplex, DC_DUPLEX), "");
static_assert(same(c::dc_size, DC_SIZE), "");
static_assert(same(c::dc_extra, DC_EXTRA), "");
static_assert(same(c::dc_version, DC_VERSION), "");
static_assert(same(c::dc_driver, DC_DRIVER), "");
static_assert(same(c::dc_binnames, DC_BINNAMES), "");
static_assert(same(c::dc_enumresolutions, DC_ENUMRESOLUTIONS), "");
static_assert(same(c::dc_filedependencies, DC_FILEDEPENDENCIES), "");
static_assert(same(c::dc_truetype, DC_TRUETYPE), "");
static_assert(same(c::dc_papernames, DC_PAPERNAMES), "");
static_assert(same(c::dc_orientation, DC_ORIENTATION), "");
static_assert(same(c::dc_copies, DC_COPIES), "");

static_assert(same(c::dmpaper_letter, DMPAPER_LETTER), "");
static_assert(same(c::dmpaper_lettersmall, DMPAPER_LETTERSMALL), "");
static_assert(same(c::dmpaper_tabloid, DMPAPER_TABLOID), "");
static_assert(same(c::dmpaper_ledger, DMPAPER_LEDGER), "");
static_assert(same(c::dmpaper_legal, DMPAPER_LEGAL), "");
static_assert(same(c::dmpaper_statement, DMPAPER_STATEMENT), "");
static_assert(same(c::dmpaper_executive, DMPAPER_EXECUTIVE), "");
static_assert(same(c::dmpaper_a3, DMPAPER_A3), "");
static_assert(same(c::dmpaper_a4, DMPAPER_A4), "");
static_assert(same(c::dmpaper_a4small, DMPAPER_A4SMALL), "");
static_assert(same(c::dmpaper_a5, DMPAPER_A5), "");
static_assert(same(c::dmpaper_b4, DMPAPER_B4), "");
static_assert(same(c::dmpaper_b5, DMPAPER_B5), "");
static_assert(same(c::dmpaper_folio, DMPAPER_FOLIO), "");
static_assert(same(c::dmpaper_quarto, DMPAPER_QUARTO), "");
static_assert(same(c::dmpaper_10x14, DMPAPER_10X14), "");
static_assert(same(c::dmpaper_11x17, DMPAPER_11X17), "");
static_assert(same(c::dmpaper_note, DMPAPER_NOTE), "");
static_assert(same(c::dmpaper_env_9, DMPAPER_ENV_9), "");
static_assert(same(c::dmpaper_env_10, DMPAPER_ENV_10), "");
static_assert(same(c::dmpaper_env_11, DMPAPER_ENV_11), "");
static_assert(same(c::dmpaper_env_12, DMPAPER_ENV_12), "");
static_assert(same(c::dmpaper_env_14, DMPAPER_ENV_14), "");
static_assert(same(c::dmpaper_csheet, DMPAPER_CSHEET), "");
static_assert(same(c::dmpaper_dsheet, DMPAPER_DSHEET), "");
static_assert(same(c::dmpaper_esheet, DMPAPER_ESHEET), "");
static_assert(same(c::dmpaper_env_dl, DMPAPER_ENV_DL), "");
static_assert(same(c::dmpaper_env_c5, DMPAPER_ENV_C5), "");
static_assert(same(c::dmpaper_env_c3, DMPAPER_ENV_C3), "");
static_assert(same(c::dmpaper_env_c4, DMPAPER_ENV_C4), "");
static_assert(same(c::dmpaper_env_c6, DMPAPER_ENV_C6), "");
static_assert(same(c::dmpaper_env_c65, DMPAPER_ENV_C65), "");
static_assert(same(c::dmpaper_env_b4, DMPAPER_ENV_B4), "");
static_assert(same(c::dmpaper_env_b5, DMPAPER_ENV_B5), "");
static_assert(same(c::dmpaper_env_b6, DMPAPER_ENV_B6), "");
static_assert(same(c::dmpaper_env_italy, DMPAPER_ENV_ITALY), "");
static_assert(same(c::dmpaper_env_monarch, DMPAPER_ENV_MONARCH), "");
static_assert(same(c::dmpaper_env_personal, DMPAPER_ENV_PERSONAL), "");
static_assert(same(c::dmpaper_fanfold_us, DMPAPER_FANFOLD_US), "");
static_assert(same(c::dmpaper_fanfold_std_german, DMPAPER_FANFOLD_STD_GERMAN), "");
static_assert(same(c::dmpaper_fanfold_lgl_german, DMPAPER_FANFOLD_LGL_GERMAN), "");
static_assert(same(c::dmpaper_iso_b4, DMPAPER_ISO_B4), "");
static_assert(same(c::dmpaper_japanese_postcard, DMPAPER_JAPANESE_POSTCARD), "");
static_assert(same(c::dmpaper_9x11, DMPAPER_9X11), "");
static_assert(same(c::dmpaper_10x11, DMPAPER_10X11), "");
static_assert(same(c::dmpaper_15x11, DMPAPER_15X11), "");
static_assert(same(c::dmpaper_env_invite, DMPAPER_ENV_INVITE), "");
static_assert(same(c::dmpaper_reserved_48, DMPAPER_RESERVED_48), "");
static_assert(same(c::dmpaper_reserved_49, DMPAPER_RESERVED_49), "");
static_assert(same(c::dmpaper_letter_extra, DMPAPER_LETTER_EXTRA), "");
static_assert(same(c::dmpaper_legal_extra, DMPAPER_LEGAL_EXTRA), "");
static_assert(same(c::dmpaper_tabloid_extra, DMPAPER_TABLOID_EXTRA), "");
static_assert(same(c::dmpaper_a4_extra, DMPAPER_A4_EXTRA), "");
static_assert(same(c::dmpaper_letter_transverse, DMPAPER_LETTER_TRANSVERSE), "");
static_assert(same(c::dmpaper_a4_transverse, DMPAPER_A4_TRANSVERSE), "");
static_assert(same(c::dmpaper_letter_extra_transverse, DMPAPER_LETTER_EXTRA_TRANSVERSE), "");
static_assert(same(c::dmpaper_a_plus, DMPAPER_A_PLUS), "");
static_assert(same(c::dmpaper_b_plus, DMPAPER_B_PLUS), "");
static_assert(same(c::dmpaper_letter_plus, DMPAPER_LETTER_PLUS), "");
static_assert(same(c::dmpaper_a4_plus, DMPAPER_A4_PLUS), "");
static_assert(same(c::dmpaper_a5_transverse, DMPAPER_A5_TRANSVERSE), "");
static_assert(same(c::dmpaper_b5_transverse, DMPAPER_B5_TRANSVERSE), "");
static_assert(same(c::dmpaper_a3_extra, DMPAPER_A3_EXTRA), "");
static_assert(same(c::dmpaper_a5_extra, DMPAPER_A5_EXTRA), "");
static_assert(same(c::dmpaper_b5_extra, DMPAPER_B5_EXTRA), "");
static_assert(same(c::dmpaper_a2, DMPAPER_A2), "");
static_assert(same(c::dmpaper_a3_transverse, DMPAPER_A3_TRANSVERSE), "");
static_assert(same(c::dmpaper_a3_extra_transverse, DMPAPER_A3_EXTRA_TRANSVERSE), "");
static_assert(same(c::dmpaper_user, DMPAPER_USER), "");

static_assert(same(c::psd_defaultminmargins, PSD_DEFAULTMINMARGINS), "");
static_assert(same(c::psd_inwininiintlmeasure, PSD_INWININIINTLMEASURE), "");
static_assert(same(c::psd_minmargins, PSD_MINMARGINS), "");
static_assert(same(c::psd_margins, PSD_MARGINS), "");
static_assert(same(c::psd_inthousandthsofinches, PSD_INTHOUSANDTHSOFINCHES), "");
static_assert(same(c::psd_inhundredthsofmillimeters, PSD_INHUNDREDTHSOFMILLIMETERS), "");
static_assert(same(c::psd_disablemargins, PSD_DISABLEMARGINS), "");
static_assert(same(c::psd_disableprinter, PSD_DISABLEPRINTER), "");
static_assert(same(c::psd_nowarning, PSD_NOWARNING), "");
static_assert(same(c::psd_disableorientation, PSD_DISABLEORIENTATION), "");
static_assert(same(c::psd_returndefault, PSD_RETURNDEFAULT), "");
static_assert(same(c::psd_disablepaper, PSD_DISABLEPAPER), "");
static_assert(same(c::psd_showhelp, PSD_SHOWHELP), "");
static_assert(same(c::psd_enablepagesetuphook, PSD_ENABLEPAGESETUPHOOK), "");
static_assert(same(c::psd_enablepagesetuptemplate, PSD_ENABLEPAGESETUPTEMPLATE), "");
static_assert(same(c::psd_enablepagesetuptemplatehandle, PSD_ENABLEPAGESETUPTEMPLATEHANDLE), "");
static_assert(same(c::psd_enablepagepainthook, PSD_ENABLEPAGEPAINTHOOK), "");
static_assert(same(c::psd_disablepagepainting, PSD_DISABLEPAGEPAINTING), "");
static_assert(same(c::psd_nonetworkbutton, PSD_NONETWORKBUTTON), "");

static_assert(same(c::lmem_zeroinit, LMEM_ZEROINIT), "");
static_assert(same(c::gmem_moveable, GMEM_MOVEABLE), "");
static_assert(same(c::maxpathname, MAX_PATH), "");
}  // namespace nvo_commdlg_check
// header-complete
