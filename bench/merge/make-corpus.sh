#!/usr/bin/env bash
# Builds the merge benchmark's inputs in the folder given as $1:
#   mixed/   40 text PDFs of 5-65 pages (ghostscript), 12 photo PDFs, and
#            object-stream and linearized variants (qpdf): about 1,600 pages
#   big/     10 text PDFs of 1,000 pages each
#   one/     500 one-page text PDFs
#   large/   one photo PDF of 150 pages (about 300 MB) and a one-page PDF
#   encrypted/ the same two, encrypted with AES-256 (the photos restricted to
#            no printing, so the merged file is encrypted too)
# Needs ghostscript, img2pdf and qpdf.
set -euo pipefail
out="${1:?usage: make-corpus.sh FOLDER}"
mkdir -p "$out/mixed" "$out/big" "$out/one" "$out/large" "$out/encrypted" "$out/work"
work="$out/work"

# A PostScript program that prints `pages` pages of running text.
text_ps() {
  local pages=$1 seed=$2
  cat <<PS
%!PS
/Times-Roman findfont 10 scalefont setfont
/n $seed def
1 1 $pages {
  /p exch def
  760 -12 40 {
    /y exch def
    72 y moveto
    (Page ) show p 10 string cvs show ( line ) show y 10 string cvs show
    ( of a long and honest document number ) show n 10 string cvs show
    (, set in a plain roman face to fill the page.) show
  } for
  showpage
} for
PS
}

# A colourful page rendered as a large JPEG, as a stand-in for a photo.
photo_ps() {
  local seed=$1
  cat <<PS
%!PS
<< /PageSize [800 600] >> setpagedevice
0 1 199 { /i exch def
  i 200 div $seed 13 div add dup floor sub  i 37 mul 200 mod 200 div  1 i 200 div sub setrgbcolor
  i 4 mul 0 moveto 0 600 rlineto 4 0 rlineto 0 -600 rlineto closepath fill
  0.5 i 200 div 0.3 setrgbcolor
  400 300 i 1.5 mul 0 360 arc stroke
} for
showpage
PS
}

if [ ! -f "$out/mixed/.done" ]; then
  for i in $(seq 1 40); do
    pages=$(( 10 + (i * 37) % 61 ))
    text_ps "$pages" "$i" > "$work/t$i.ps"
    gs -q -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -o "$work/t$i.pdf" "$work/t$i.ps"
  done
  for i in $(seq 1 12); do
    photo_ps "$i" > "$work/p$i.ps"
    gs -q -dNOPAUSE -dBATCH -sDEVICE=jpeg -r300 -dJPEGQ=92 -o "$work/p$i.jpg" "$work/p$i.ps"
    img2pdf -o "$out/mixed/photo$(printf %02d "$i").pdf" "$work/p$i.jpg"
  done
  for i in $(seq 1 40); do
    name="$out/mixed/text$(printf %02d "$i").pdf"
    case $(( i % 4 )) in
      1) qpdf --object-streams=generate "$work/t$i.pdf" "$name" ;;
      2) qpdf --linearize "$work/t$i.pdf" "$name" ;;
      *) cp "$work/t$i.pdf" "$name" ;;
    esac
  done
  touch "$out/mixed/.done"
fi

if [ ! -f "$out/big/.done" ]; then
  for i in $(seq 1 10); do
    text_ps 1000 "$((100 + i))" > "$work/b$i.ps"
    gs -q -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -o "$out/big/big$(printf %02d "$i").pdf" "$work/b$i.ps"
  done
  touch "$out/big/.done"
fi
if [ ! -f "$out/one/.done" ]; then
  text_ps 500 7 > "$work/one.ps"
  gs -q -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -o "$work/one.pdf" "$work/one.ps"
  qpdf --split-pages "$work/one.pdf" "$out/one/page-%d.pdf"
  touch "$out/one/.done"
fi

if [ ! -f "$out/large/.done" ]; then
  photos=()
  for i in $(seq 1 10); do
    photo_ps "$((20 + i))" > "$work/l$i.ps"
    gs -q -dNOPAUSE -dBATCH -sDEVICE=jpeg -r270 -dJPEGQ=92 -o "$work/l$i.jpg" "$work/l$i.ps"
  done
  for i in $(seq 0 149); do photos+=("$work/l$(( i % 10 + 1 )).jpg"); done
  img2pdf -o "$out/large/a-photos.pdf" "${photos[@]}"
  text_ps 1 9 > "$work/b.ps"
  gs -q -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -o "$out/large/b-page.pdf" "$work/b.ps"
  touch "$out/large/.done"
fi

if [ ! -f "$out/encrypted/.done" ]; then
  qpdf --encrypt "" owner 256 --print=none -- "$out/large/a-photos.pdf" "$out/encrypted/a-photos.pdf"
  qpdf --encrypt "" owner 256 -- "$out/large/b-page.pdf" "$out/encrypted/b-page.pdf"
  touch "$out/encrypted/.done"
fi
rm -rf "$work"
