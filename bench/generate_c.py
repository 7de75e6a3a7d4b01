#!/usr/bin/env python3
"""Writes a C file of about SIZE MiB with messy indentation, for benchmarks.

usage: generate_c.py SIZE_MIB OUTPUT
The same size always gives the same file.
"""
import random
import sys

TEMPLATE = """/* function {n}: a block comment
   that spans lines */
static int work_{n}(int a, int b,
const char *name)
{{
int total = 0;
      for (int i = 0; i < a; ++i) {{
   if (i % 3 == 0)
total += i *
   b;
        else if (name[i % 7] == '{{')
    total -= 1;
  else {{
  total ^= {n};
        }}
}}
    switch (total & 3) {{
   case 0:
  total++;
     break;
 default:
        total--;
    }}
 return total; // done
}}
"""


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    size = int(float(sys.argv[1]) * 1024 * 1024)
    rng = random.Random(size)
    written = 0
    with open(sys.argv[2], "w", newline="\n") as out:
        n = 0
        while written < size:
            text = TEMPLATE.format(n=n)
            if rng.random() < 0.1:
                text = text.replace("\n", "\n" + " " * rng.randrange(1, 9), 3)
            out.write(text)
            written += len(text)
            n += 1


if __name__ == "__main__":
    main()
