#pragma once

#include "platform/OptionTable.h"

#include <array>

// The commands of velmora-tool, written down once: --help, the COMMANDS
// and SYNOPSIS parts of man/velmora-tool.1 and the README's list are made
// from this table. {cardpapers} and {history} are the card paper list and
// the history database: where this tool finds them for --help, their
// installed places in the manual page and README.
namespace toolcommands {

inline constexpr std::array<options::Entry, 10> kCommands{{
    {"info", "FILE [--pictures DIR]",
     "print the document FILE (.tda) as JSON on standard output; pictures are given by their "
     "size, or with --pictures written into DIR and named there as each one's \"file\", so that "
     "build makes the same document again"},
    {"render",
     "FILE OUT.png [--zoom 100|200|300|400|fit] [--fit-size WxH] [--year Y --month M] "
     "[--print-dpi N] [--png-level N] [--records DATA.csv --record N [--sheet S] "
     "[--header | --no-header]]",
     "draw the page as the canvas shows it at that zoom (default 100), or as printed on a "
     "single-page sheet at N dots per inch; --year/--month set the calendars as the calendar "
     "wizard does; --records/--record fill the fields from record N (from 1) of a record file, "
     "as printing does; --sheet picks the sheet of a workbook by its name or number (default "
     "the first); --header: its first line names the columns and is no record (the document's "
     "own setting unless --header or --no-header says); --png-level N (0 to 9, default 1) "
     "trades writing time for a smaller file with the same pixels; a picture of the document "
     "that cannot be decoded makes the command fail with its reason"},
    {"records", "DATA.csv [--sheet S] [--header]",
     "print the records of a record file (.csv, else tab-separated; a workbook .ods/.xlsx, of "
     "its first sheet or sheet S by name or number; an address book .vcf, a card a record "
     "under the program's column names) as JSON: its encoding (CP932 or UTF-8, told apart by "
     "itself), whether its first line always names the columns, and each record's key and "
     "lines of values; with --header the first line names the columns (\"columns\") and is no "
     "record; a bare file name not found in the current folder is looked for in the "
     "program's record file folders"},
    {"build", "SPEC.json OUT.tda",
     "write the document that SPEC.json describes, in the shape that info prints; a "
     "background or an image object may name a picture \"file\" relative to SPEC.json (or to "
     "the program's installation data with the prefix \"app:\"); a picture given by its size "
     "alone is refused unless it says \"placeholder\": true (a grey picture of that size); "
     "colours may also be written \"#RRGGBB\""},
    {"print",
     "FILE (--pdf OUT.pdf | --printer QUEUE) [--year Y --month M] [--copies N] [--dpi N] "
     "[--mode N] [--records MAIN.csv] [--details DETAIL.csv] [--record N] [--sheet S] "
     "[--header | --no-header] [--months N [--monthly-folder DIR]]",
     "compose the document and print it, as the print command does, into one PDF file or one "
     "job on a CUPS queue; --dpi picks one of the printer's resolutions (the PDF printer has "
     "300, 600 and 1200); a merged print takes the document's print mode and record files "
     "unless --mode (0 to 5), --records (main file) or --details (detail file for portals) say "
     "otherwise; --record N prints only record N of --records, as the page itself; --sheet "
     "picks the sheet of a workbook that is the main file; --header reads the first line of "
     "the main file as the names of its columns, not as a record, --no-header as a record "
     "(else the document's setting 1行目は項目名 decides); a progress line shows while the "
     "output is a terminal; --months prints N (1-24) pages from the document's first month, "
     "each marked monthly picture showing its own picture of the month; --monthly-folder "
     "takes them from the files numbered 1, 2 ... in DIR (for the marked pictures, else the "
     "largest one); it prints the page itself (mode 0), so it takes no --mode other than 0 "
     "and no --records or --details but with --record N; a record file or monthly picture "
     "that the document names outside its own folder and the program's folders is refused: "
     "name it on the command line"},
    {"calibrate",
     "[FILE] (--pdf OUT.pdf | --printer QUEUE) [--maker N --paper M] [--dpi N] "
     "[--right MM --down MM]",
     "print the calibration sheet of a card paper: every cell's outline with crosshairs and "
     "millimetre scales at its corners, the cells placed as a print places them; the paper is "
     "the document FILE's, or else paper M of maker N (counted from 0) in {cardpapers}, taken "
     "upright; --right and --down shift the sheet as the print dialog's shift does"},
    {"thumbnail", "FILE OUT.png [--size N]",
     "the page as printed, fitted into N x N pixels (default 128), calendars at the current "
     "month; what file managers show through the installed thumbnailer entry, so it reads the "
     "file whole and runs with at most 60 seconds of processor time, the file's size plus 1.5 "
     "GiB of memory and 256 megapixels of decoded pictures"},
    {"history", "[DATABASE]",
     "the history of saved documents ({history} unless given) as JSON: the newest 100,000 "
     "rows in the order they were written, each with the document's full path and whether "
     "the file is still there; the file is only read, and a named file that is missing or is "
     "no history database is an error"},
    {"help, --help", "", "show this text"},
    {"--version", "", "show the version"},
}};

} // namespace toolcommands
