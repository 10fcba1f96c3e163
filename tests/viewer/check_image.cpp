// Checks a screenshot (binary PPM, P6) of the viewer's client area, which shows
// the 640x480 frame stretched to its size (W x H: 640x480 on our layer, smaller
// under a window frame). Prints what differs and exits 1 on a mismatch.
//   check_image FILE gradient     pixel (x, y) = round(255 (x + 0.5) / W), round(255 (y + 0.5) / H), 0
//   check_image FILE solid R G B  every pixel is (R, G, B)
//   check_image FILE points       the top-left 256x256 holds the point figure: white points, black
//                                 elsewhere (unstretched only)
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    const unsigned char *at(int x, int y) const { return &rgb[(size_t)(y * width + x) * 3]; }
};

// The next number of a PPM header, past white space and '#' comment lines.
static bool read_header_number(FILE *file, int *number)
{
    int c;
    while ((c = fgetc(file)) != EOF) {
        if (c == '#') {
            while ((c = fgetc(file)) != EOF && c != '\n') {
            }
        } else if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
            ungetc(c, file);
            return fscanf(file, "%d", number) == 1;
        }
    }
    return false;
}

static bool read_ppm(const char *path, Image *image)
{
    FILE *file = fopen(path, "rb");
    if (!file)
        return false;
    int max_value = 0;
    bool ok = fgetc(file) == 'P' && fgetc(file) == '6' && read_header_number(file, &image->width) &&
              read_header_number(file, &image->height) && read_header_number(file, &max_value) && max_value == 255 &&
              fgetc(file) != EOF;
    if (ok) {
        image->rgb.resize((size_t)image->width * image->height * 3);
        ok = fread(image->rgb.data(), 1, image->rgb.size(), file) == image->rgb.size();
    }
    fclose(file);
    return ok;
}

// Compares every pixel with expected(x, y); reports the first few differences.
// One level of slack covers rounding, also through the stretch's filter.
template <class Expected>
static int compare(const Image &image, Expected expected)
{
    int wrong = 0;
    for (int y = 0; y < image.height; y++)
        for (int x = 0; x < image.width; x++) {
            int want[3];
            expected(x, y, want);
            const unsigned char *got = image.at(x, y);
            for (int c = 0; c < 3; c++)
                if (abs(got[c] - want[c]) > 1) {
                    if (wrong++ < 5)
                        printf("pixel %d,%d: got %d %d %d, want %d %d %d\n", x, y, got[0], got[1], got[2], want[0],
                               want[1], want[2]);
                    break;
                }
        }
    if (wrong)
        printf("%d pixels differ\n", wrong);
    return wrong ? 1 : 0;
}

int main(int argc, char **argv)
{
    Image image;
    if (argc < 3 || !read_ppm(argv[1], &image) || image.width < 1 || image.height < 1) {
        fprintf(stderr, "usage: check_image FILE.ppm gradient | solid R G B | points\n");
        return 2;
    }
    const char *mode = argv[2];
    if (strcmp(mode, "gradient") == 0)
        return compare(image, [&](int x, int y, int *want) {
            want[0] = (int)lround(255.0 * (x + 0.5) / image.width);
            want[1] = (int)lround(255.0 * (y + 0.5) / image.height);
            want[2] = 0;
        });
    if (strcmp(mode, "solid") == 0 && argc == 6) {
        int colour[3] = {atoi(argv[3]), atoi(argv[4]), atoi(argv[5])};
        return compare(image, [&](int, int, int *want) { memcpy(want, colour, sizeof colour); });
    }
    if (strcmp(mode, "points") == 0) {
        // 1000 points fall on fewer texels where the curve crosses itself (965 at time 0).
        int white = 0, other = 0;
        for (int y = 0; y < image.height; y++)
            for (int x = 0; x < image.width; x++) {
                const unsigned char *p = image.at(x, y);
                bool is_white = p[0] > 250 && p[1] > 250 && p[2] > 250;
                bool is_black = p[0] < 5 && p[1] < 5 && p[2] < 5;
                if (is_white && x < 256 && y < 256)
                    white++;
                else if (!is_black)
                    other++;
            }
        printf("%d white points, %d other pixels\n", white, other);
        return white >= 900 && white <= 1000 && other == 0 ? 0 : 1;
    }
    fprintf(stderr, "check_image: unknown mode %s\n", mode);
    return 2;
}
