// Build step: writes the window icon as C++ source, in the layout of the
// _NET_WM_ICON property: for each size, width, height, then its pixels as
// 0xAARRGGBB, rows top to bottom, one value per unsigned long.
//   window_icon_source OUT.cpp ICON.png...
#include <cstdio>

#include <gdk-pixbuf/gdk-pixbuf.h>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUT.cpp ICON.png...\n", argv[0]);
        return 2;
    }
    std::FILE* out = std::fopen(argv[1], "w");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out, "// Generated from the icon at build time: do not edit.\n"
                      "#include \"app/window_icon.h\"\n\n"
                      "const unsigned long windowIcon[] = {\n");
    unsigned long length = 0;
    for (int i = 2; i < argc; ++i) {
        GError* error = nullptr;
        GdkPixbuf* icon = gdk_pixbuf_new_from_file(argv[i], &error);
        if (icon == nullptr) {
            std::fprintf(stderr, "%s: %s\n", argv[i], error->message);
            return 1;
        }
        const int width = gdk_pixbuf_get_width(icon);
        const int height = gdk_pixbuf_get_height(icon);
        const int channels = gdk_pixbuf_get_n_channels(icon);
        const int stride = gdk_pixbuf_get_rowstride(icon);
        const guchar* pixels = gdk_pixbuf_read_pixels(icon);
        std::fprintf(out, "    %d, %d,\n", width, height);
        for (int y = 0; y < height; ++y) {
            std::fprintf(out, "   ");
            for (int x = 0; x < width; ++x) {
                const guchar* p = pixels + y * stride + x * channels;
                const unsigned long alpha = channels == 4 ? p[3] : 0xff;
                std::fprintf(out, " 0x%08lx,",
                             alpha << 24 | static_cast<unsigned long>(p[0]) << 16 |
                                 static_cast<unsigned long>(p[1]) << 8 | p[2]);
            }
            std::fprintf(out, "\n");
        }
        length += 2 + static_cast<unsigned long>(width) * static_cast<unsigned long>(height);
        g_object_unref(icon);
    }
    std::fprintf(out, "};\nconst unsigned long windowIconLength = %lu;\n", length);
    return std::fclose(out) == 0 ? 0 : 1;
}
