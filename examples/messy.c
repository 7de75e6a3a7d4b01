/* A small program whose indentation has seen better days. */
#include <stdio.h>
      #include <string.h>

  /* Measures how many unit steps along the axes separate the origin from each "x,y" pair on the
     command line. */
  struct point {
int x;
        int y;
  };

static int manhattan(const struct point *a,
const struct point *b)
{
int dx = a->x - b->x, dy = a->y - b->y;
      if (dx < 0)
dx = -dx;
    if (dy < 0)
        dy = -dy;
            return dx + dy;
}

int main(int argc, char **argv)
{
  struct point origin = { 0, 0 };
    for (int i = 1; i < argc; i++) {
struct point p;
   /* "3,-4" fills both fields and prints 7 steps; "3" fills only x, so it is reported and skipped. */
   if (sscanf(argv[i], "%d,%d", &p.x, &p.y) != 2) {
        fprintf(stderr, "%s: not a point\n", argv[i]);
continue;
                }
      switch (manhattan(&origin, &p)) {
case 0:
  puts("at the origin");
        break;
     default:
 printf("%d steps away\n",
   manhattan(&origin, &p));
      }
  }
      return 0;
}
