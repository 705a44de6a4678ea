// The help topics and their texts, as the help window's index and pages show
// them. Each topic starts with a line "@Name"; its text runs to the next
// such line. A paragraph is one line: the window breaks it to its width.
// The block the window reads is made from this text when the program is
// compiled (settings/help_index.cpp).
#pragma once

#include <string_view>

namespace kvn {

// clang-format off
inline constexpr std::string_view kHelpSource = R"(@Getting started
Kestravolin shows the directory tree of the current drive on the left and the files of the directory you choose on the right. Above them the info panel tells the drive, its free space and the marked files; the bottom row describes the entry under the bar.

Move the bar with the arrow keys, PgUp, PgDn, Home and End. Enter on a directory of the tree lists it in the file pane; Tab and Shift+Tab go to the other pane; Esc goes back from the file pane to the tree, and Esc in the tree asks whether to leave.

F10 opens the pull-down menu, where every command is found with its key. F1 opens this help from anywhere: the panes, the menu, the editor and the browser.

Commands have letters. In the ALT set (the one shipped) they are Alt+letter, and plain letters typed in the file pane move the bar to the next name beginning with them. In the KEY set the plain letters are the commands. The info panel shows which set is in force.
@Keys of the main screen
Both sets, ALT set first, KEY set after the slash:

Enter / Enter      open: the tree's directory, the file under the bar
Esc / Esc          file pane: back to the tree; tree: leave
Tab, Shift+Tab     the other pane
Ins / Ins, Space   mark or unmark the file
Ctrl+A             mark every file, or unmark all
F1                 this help
F2, Alt+E / F2, E  edit the file
F3, Alt+X / F3, X  run the file
F4, Alt+A / F4, A  date, time and attributes
F5                 the DOS shell
F6                 zoom the pane
F7                 view the file
F8, Del, Alt+D / F8, Del, D  delete
F9                 the applications menu
F10                the pull-down menu
Ctrl+Z             the configuration dialog
Ctrl+R, Alt+N / Ctrl+R, N    rescan the drive
Ctrl+D             directory capacity
Alt+C / C          copy
Alt+M / M          move
Alt+R / R          rename
Alt+K / K          delete, marks ignored
Alt+O / O          make a directory
Alt+L / L          choose a drive
Alt+T / T          list style
Alt+I / I          the file mask
Alt+S / S          mark by mask
Alt+G / G          find a file
Alt+P / P          print
Alt+J / J          printer line feed
Alt+F / F          printer form feed
Alt+U / U          unpack an archive
Alt+Z / Z          pack into an archive
Alt+H / H          screen height
Alt+Y / Y          switch the key set
Alt+W / W          system information
Alt+Q / Q          leave
@Enter: open
Enter in the tree lists the directory under the bar in the file pane and makes the file pane active. In the file pane Enter opens what is under the bar: a directory or drive is entered, ".." goes up with the bar on the directory you left, a program (.COM, .EXE, .BAT) is run, an archive shows its contents and any other file is shown in the browser.
@Esc: back and leave
Esc (or the right mouse button) in the file pane goes back to the tree. Esc in the tree asks "Do you want to QUIT Kestravolin ?" unless that question is switched off in the settings. In menus, lists and this help Esc backs out one step.
@Leaving
Alt+Q (KEY set: Q) leaves Kestravolin, after the quit question unless it is switched off in the settings. The settings, the pane positions and the last destinations are written back into KVN.EXE as you leave.
@Help
F1 opens this help in any list, menu, the editor and the browser; so do both mouse buttons together. The index lists the topics: Enter or a click opens one. In a topic Up, Down, PgUp, PgDn, Home and End move through the text; Esc goes back to the index, and Esc in the index closes the help. The right button closes the help at once.

Drag the help window by its top side to move it and by the corner at the bottom right to resize it; the arrow at the top right zooms it to the whole screen and back. The window comes back where you left it, also in the next run.
@The pull-down menu
F10 opens the pull-down menu. Its titles run across the top: Files, Directory, Tree, Run, Settings and Help. Left and Right move between the titles, Up and Down through the list under a title; Enter or a click chooses. Every title and item has a hot letter, shown in another colour: the letter chooses it, Alt with a title's letter opens that title. An item marked with an arrow opens a list of its own.

Beside each item stands its key in the key set in force, so the menu also teaches the keys. The row above the bottom line tells what the item under the bar does. An item that cannot be used in the pane you are in, or that this version does not have yet, is shown in another colour; choosing it says why.

Esc or the right button backs out one list at a time; a click outside the menu closes it. The bottom line shows the function keys; a click on one chooses it.
@The panes
The tree pane shows the drive's directories, sorted by name at every level, with each directory's file total. The file pane shows the drives, directories and files of the directory chosen in the tree.

F6 zooms the active pane to the whole screen and gives it its size back. Drag a pane by its top side to move it and by the corner at the bottom right to resize it; the arrow at the top right zooms it, the dash at the top left asks to leave. Pane positions are kept from run to run. A click into the other pane makes it active.
@List styles
Alt+T (KEY set: T) changes the look of the active pane. The file pane shows names only, several to a row, or full lines with size, attributes, date and time. The tree shows branch lines or each directory's full path.
@The mouse
Click an entry to move the bar to it and click the entry under the bar to choose it; the right button is Esc. On a scroll bar an arrow scrolls one row, the track a page, and the slider can be dragged. On the file pane's bottom frame the mark item marks or unmarks all files. Both buttons together open this help.
@Marking files
Ins (KEY set: Ins or Space) marks or unmarks the file under the bar and moves the bar one down. Ctrl+A marks every file, or unmarks all when some are marked. Alt+S (KEY set: S) marks the files that match a mask such as *.TXT. Directories cannot be marked.

Copy, move, delete, the attribute change and packing work on the marked files when there are any; each file is unmarked when it is done, and Esc between files stops with the rest still marked. The info panel shows the number and size of the marked files.
@Copying and moving
Alt+C (KEY set: C) copies and Alt+M (KEY set: M) moves the marked files, or the file under the bar when none is marked. From the tree they copy or move all files of the directory. You are asked whether to overwrite without asking, and for the destination; the last one is offered again. A destination directory that does not exist can be made on the way.

The settings can leave out files whose destination already has the same name, size and time.
@Deleting
F8, Del or Alt+D (KEY set: F8, Del or D) deletes the marked files, or the entry under the bar when none is marked; in the tree it deletes the directory under the bar. Alt+K (KEY set: K) deletes the entry under the bar and leaves the marks alone. Every delete asks first.
@Renaming
Alt+R (KEY set: R) renames the file or directory under the bar. Type the new name in 8.3 form; a name that is taken or not valid is refused with a message.
@Making a directory
Alt+O (KEY set: O) makes a directory. Type its name or a whole path: the directories on the way are made as well.
@Drives
Alt+L (KEY set: L) lists the ready drives; choose one and the tree reads it. Each drive of Kestravolin's machine is a folder of the host shown as a DOS drive; see the topic on the machine.
@Rescanning the drive
Ctrl+R or Alt+N (KEY set: Ctrl+R or N) reads the drive's tree again, for instance after another program changed it. The bottom row shows " Scanning drive " while it reads.
@Directory capacity
Ctrl+D counts the directories of the drive and asks how many the tree is to hold (250 as shipped). Type a number, or a hexadecimal one ending in H or starting with $; 0 brings back the shipped number.
@The file mask
Alt+I (KEY set: I) asks for the mask of the files the file pane lists, such as *.TXT or A*.*: a name of at most 12 characters with * and ?, and no path. The file pane's frame shows the mask while it is not *.*; the mask is kept for the next run.
@Finding a file
Alt+G (KEY set: G) asks for a name or mask and searches the whole current drive for it; Esc stops the search. The files found come in a list: Enter goes to the file's directory in both panes with the bar on the file.
@Branch totals
Branch totals, in the Tree menu, counts the directories and files in the tree's directory and everything below it, and adds up their sizes.
@Comparing directories
Compare with a directory, in the Directory menu, asks for a second directory and marks every file of the file pane that the second directory lacks or holds with another size or time. The bottom row says how many were marked; the marks can then be copied over.
@Attributes, date and time
F4 or Alt+A (KEY set: F4 or A) shows the file's date, time and attributes (read-only, hidden, system, archive) and lets you change them; with marked files the change is made to all of them.
@Running programs
F3 or Alt+X (KEY set: F3 or X) runs the file under the bar, with its command line offered for editing first. F5 starts the DOS shell; EXIT brings you back. While a program runs, Kestravolin moves itself out of memory into expanded memory or a swap file and comes back when the program ends. The settings can make it wait for a key after a program.
@The applications menu
F9 opens the applications menu: up to 20 programs of your choice, each with a name and a command line. Entries can be added, changed and saved to a list file and loaded from one. The settings can open it at start-up.
@Editing a file
F2 or Alt+E (KEY set: F2 or E) edits the file under the bar: in the built-in editor, or in the editor program set in the configuration dialog.
@Viewing a file
F7 shows the file under the bar in the browser, as text or in hexadecimal, with search and going to a line.
@Printing
Alt+P (KEY set: P) prints the file under the bar; from the tree it prints the directory tree. Alt+J (KEY set: J) sends a line feed and Alt+F (KEY set: F) a form feed to the printer.
@Archives
Alt+Z (KEY set: Z) packs the file under the bar, or the marked files, into a ZIP or LZH archive; Alt+U (KEY set: U) unpacks the archive under the bar into a directory. They start the archiver programs set in the configuration dialog. Enter on an archive shows what is in it.
@Settings
Ctrl+Z opens the configuration dialog on the two bottom rows. It asks in turn for the editor program (blank for the built-in editor), the unzip, zip and LHARC programs, each of which must exist; F7 picks a program from a list. Then four questions: pause after running programs, ask before leaving, skip copying files that are the same, start with the applications menu. At its end the settings are written into KVN.EXE.

The Settings menu also asks each of these one at a time; those changes are written when you leave.
@The two key sets
Alt+Y (KEY set: Y) switches between the ALT set and the KEY set. In the ALT set commands are Alt+letter and plain letters in the file pane move the bar to the names beginning with them; in the KEY set the plain letters are the commands. The info panel shows ALT or KEY; the choice is kept.
@Screen height
Alt+H (KEY set: H) switches between 25 rows and the 43- or 50-row screen, where the display and the terminal have the rows; the panes follow the new height and the choice is kept.
@System information
Alt+W (KEY set: W) shows the DOS version, memory, expanded memory, the display, the mouse and every drive with its kind, label and host folder.
@The info panel
The top row shows the key set (ALT or KEY), the drive and its volume label, the disk size and free space and the free memory. The second row shows the total of the marked files, the banner and the total of the listed files. The bottom row describes the entry under the bar: name, size, date, time and attributes.
@The machine: drives and names
Kestravolin runs on a DOS machine of its own over the host. Each drive is a host folder: C: is your home folder unless DOSDRIVES says otherwise. Drives can be fixed, floppy, CD-ROM, network or RAM drives, and read-only.

Names are shown in DOS 8.3 form: valid short names in capitals; other names shortened the way a Samba share shows them, so DOS and Windows clients of the same folder see the same short names. Hidden, system and archive are kept in the user.DOSATTRIB extended attribute, shared with Samba, Wine and DOSBox; read-only is the owner's write permission.
)";
// clang-format on

}  // namespace kvn
