/* x11_helper.c: what the window test asks of X that xdotool cannot do.
 *
 *   raywalk-x11-helper close WINDOW   sends WM_DELETE_WINDOW, as a window
 *                                     manager's close button does (xdotool's
 *                                     windowclose destroys the window instead)
 *   raywalk-x11-helper other NAME     shows a window named NAME until killed:
 *                                     somewhere else for the focus to go
 *   raywalk-x11-helper find NAME      prints the id of a top-level window whose
 *                                     title is NAME, waiting up to 20 s for one
 *                                     (xdotool reads no UTF8_STRING title, such
 *                                     as SDL's message boxes have, without a
 *                                     UTF-8 locale that Xlib knows)
 */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int Close(Display* display, const char* id) {
    char* end = NULL;
    const unsigned long window = strtoul(id, &end, 0);
    if (end == id || *end != '\0') {
        fprintf(stderr, "raywalk-x11-helper: '%s' is not a window id\n", id);
        return 2;
    }
    XEvent event;
    memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = (Window)window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, (Window)window, False, NoEventMask, &event);
    XSync(display, False);
    return 0;
}

static int Other(Display* display, const char* name) {
    const Window window =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 64, 64, 0, 0, 0);
    XStoreName(display, window, name);
    XSelectInput(display, window, KeyPressMask | KeyReleaseMask);
    XMapWindow(display, window);
    XSync(display, False);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
    }
}

/* Whether WINDOW's WM_NAME, of whatever encoding, is NAME byte for byte. */
static int Named(Display* display, Window window, const char* name) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* value = NULL;
    const int ok = XGetWindowProperty(display, window, XA_WM_NAME, 0, 1024, False, AnyPropertyType,
                                      &type, &format, &count, &after, &value) == Success &&
                   value != NULL && format == 8 && count == strlen(name) &&
                   memcmp(value, name, count) == 0;
    if (value != NULL) {
        XFree(value);
    }
    return ok;
}

static int Find(Display* display, const char* name) {
    for (int tries = 0; tries < 200; ++tries) {
        Window root = 0;
        Window parent = 0;
        Window* children = NULL;
        unsigned int count = 0;
        if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
            for (unsigned int i = 0; i < count; ++i) {
                if (Named(display, children[i], name)) {
                    printf("%lu\n", (unsigned long)children[i]);
                    XFree(children);
                    return 0;
                }
            }
            if (children != NULL) {
                XFree(children);
            }
        }
        usleep(100000);
    }
    fprintf(stderr, "raywalk-x11-helper: no window named '%s'\n", name);
    return 1;
}

int main(int argc, char** argv) {
    if (argc != 3 || (strcmp(argv[1], "close") != 0 && strcmp(argv[1], "other") != 0 &&
                      strcmp(argv[1], "find") != 0)) {
        fprintf(stderr, "usage: raywalk-x11-helper close WINDOW | other NAME | find NAME\n");
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    if (display == NULL) {
        fprintf(stderr, "raywalk-x11-helper: cannot open the display\n");
        return 1;
    }
    const int status = strcmp(argv[1], "close") == 0  ? Close(display, argv[2])
                       : strcmp(argv[1], "find") == 0 ? Find(display, argv[2])
                                                      : Other(display, argv[2]);
    XCloseDisplay(display);
    return status;
}
