/* Windows only: asks MinGW's C runtime start-up to expand the wildcards of
 * the command line (korvane-tables build -d tables tables\*.txt), which cmd
 * passes to the program as they are. A pattern that matches no file is left
 * as it is, and then named as a file that cannot be read. */
int _dowildcard = -1;
