#!/usr/bin/env python3
"""Writes the seeds of the docx_article fuzz target: small .docx packages, one feature group
each, behind the target's first byte (the writer's options). Run it here to make them again."""
import io
import os
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
NS = ('xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" '
      'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" '
      'xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" '
      'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" '
      'xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture" '
      'xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006" '
      'xmlns:wps="http://schemas.microsoft.com/office/word/2010/wordprocessingShape" '
      'xmlns:v="urn:schemas-microsoft-com:vml"')
REL = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships/'


def p(text, ppr='', rpr=''):
    return (f'<w:p>{"<w:pPr>" + ppr + "</w:pPr>" if ppr else ""}<w:r>{"<w:rPr>" + rpr + "</w:rPr>" if rpr else ""}'
            f'<w:t xml:space="preserve">{text}</w:t></w:r></w:p>')


def package(body, parts=None, rels=''):
    parts = parts or {}
    doc_rels = ''.join(f'<Relationship Id="rId{kind}" Type="{REL}{kind}" Target="{kind}.xml"/>'
                       for kind in ('styles', 'numbering', 'footnotes', 'endnotes') if kind in parts)
    out = io.BytesIO()
    with zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED) as z:
        z.writestr('[Content_Types].xml', '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
                   '<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-'
                   'officedocument.wordprocessingml.document.main+xml"/></Types>')
        z.writestr('_rels/.rels', '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                   f'<Relationship Id="rId1" Type="{REL}officeDocument" Target="word/document.xml"/></Relationships>')
        z.writestr('word/document.xml', f'<w:document {NS}><w:body>{body}</w:body></w:document>')
        z.writestr('word/_rels/document.xml.rels', '<Relationships xmlns="http://schemas.openxmlformats.org/package/'
                   f'2006/relationships">{doc_rels}{rels}</Relationships>')
        for kind, xml in parts.items():
            if kind.startswith('word/'):
                z.writestr(kind, xml)
            else:
                z.writestr(f'word/{kind}.xml', f'<w:{kind} {NS}>{xml}</w:{kind}>')
    return b'\x01' + out.getvalue()


STYLES = ('<w:docDefaults><w:rPrDefault><w:rPr><w:sz w:val="22"/></w:rPr></w:rPrDefault></w:docDefaults>'
          '<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>'
          '<w:style w:type="paragraph" w:styleId="Heading1"><w:name w:val="heading 1"/><w:basedOn w:val="Normal"/>'
          '<w:rPr><w:b/><w:sz w:val="32"/></w:rPr></w:style>'
          '<w:style w:type="table" w:styleId="Grid"><w:tblPr><w:tblBorders><w:top w:val="single"/>'
          '<w:insideH w:val="single"/></w:tblBorders></w:tblPr></w:style>')
NUMBERING = ('<w:abstractNum w:abstractNumId="0"><w:lvl w:ilvl="0"><w:start w:val="3"/><w:numFmt w:val="decimal"/>'
             '<w:lvlText w:val="%1."/><w:pPr><w:ind w:left="720" w:hanging="360"/></w:pPr></w:lvl>'
             '<w:lvl w:ilvl="1"><w:numFmt w:val="bullet"/><w:lvlText w:val="o"/></w:lvl></w:abstractNum>'
             '<w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num>'
             '<w:num w:numId="2"><w:abstractNumId w:val="0"/><w:lvlOverride w:ilvl="0"><w:startOverride w:val="1"/>'
             '</w:lvlOverride></w:num>')


def item(num, level, text):
    return p(text, f'<w:numPr><w:ilvl w:val="{level}"/><w:numId w:val="{num}"/></w:numPr>')


def cell(inner, props=''):
    return f'<w:tc>{"<w:tcPr>" + props + "</w:tcPr>" if props else ""}{inner}</w:tc>'


GRID = '<w:tblGrid><w:gridCol w:w="2000"/><w:gridCol w:w="3000"/></w:tblGrid>'
SEEDS = {
    'text.seed': package(p('Plain text &amp; more', '<w:jc w:val="center"/>', '<w:b/><w:i/><w:color w:val="FF0000"/>')
                         + '<w:p><w:r><w:t>a</w:t><w:br/><w:tab/><w:sym w:font="Symbol" w:char="F061"/>'
                           '<w:br w:type="page"/><w:t>b</w:t></w:r></w:p>'),
    'styles-lists.seed': package(p('Title', '<w:pStyle w:val="Heading1"/>') + item(1, 0, 'one') + item(1, 1, 'sub')
                                 + item(1, 0, 'two') + item(2, 0, 'again'),
                                 {'styles': STYLES, 'numbering': NUMBERING}),
    'tables.seed': package('<w:tbl><w:tblPr><w:tblStyle w:val="Grid"/></w:tblPr>' + GRID
                           + '<w:tr><w:trPr><w:tblHeader/></w:trPr>' + cell(p('a'), '<w:vMerge w:val="restart"/>')
                           + cell(p('b')) + '</w:tr><w:tr>' + cell(p(''), '<w:vMerge/>')
                           + cell('<w:tbl>' + GRID + '<w:tr>' + cell(p('in'), '<w:gridSpan w:val="2"/>')
                                  + '</w:tr></w:tbl>' + p('')) + '</w:tr></w:tbl>' + p('after'),
                           {'styles': STYLES}),
    'notes-links.seed': package('<w:p><w:hyperlink r:id="rIdL"><w:r><w:t>link</w:t></w:r></w:hyperlink>'
                                '<w:bookmarkStart w:id="0" w:name="here"/><w:r><w:footnoteReference w:id="1"/></w:r>'
                                '<w:r><w:endnoteReference w:id="1"/></w:r>'
                                '<w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText>HYPERLINK \\l "here"'
                                '</w:instrText></w:r><w:r><w:fldChar w:fldCharType="separate"/></w:r><w:r><w:t>back'
                                '</w:t></w:r><w:r><w:fldChar w:fldCharType="end"/></w:r>'
                                '<w:fldSimple w:instr="PAGE"><w:r><w:t>1</w:t></w:r></w:fldSimple></w:p>',
                                {'footnotes': '<w:footnote w:id="1">' + p('foot') + '</w:footnote>',
                                 'endnotes': '<w:endnote w:id="1">' + p('end') + '</w:endnote>'},
                                f'<Relationship Id="rIdL" Type="{REL}hyperlink" Target="http://example.com/" '
                                'TargetMode="External"/>'),
    'pictures.seed': package('<w:p><w:r><w:drawing><wp:inline><wp:extent cx="635000" cy="635000"/><a:graphic>'
                             '<a:graphicData><pic:pic><pic:blipFill><a:blip r:embed="rIdP"/></pic:blipFill></pic:pic>'
                             '</a:graphicData></a:graphic></wp:inline></w:drawing></w:r>'
                             '<w:r><w:pict><v:shape style="width:10pt;height:10pt"><v:imagedata r:id="rIdP"/>'
                             '</v:shape></w:pict></w:r></w:p>',
                             {'word/media/image1.png': open(os.path.join(HERE, '..', 'pictures', 'tiny.png'), 'rb').read()},
                             f'<Relationship Id="rIdP" Type="{REL}image" Target="media/image1.png"/>'),
    'alternate-content.seed': package('<w:p><w:r><mc:AlternateContent><mc:Choice Requires="wps"><w:drawing>'
                                      '<wp:anchor><wp:extent cx="1" cy="1"/><a:graphic><a:graphicData><wps:wsp>'
                                      '<wps:txbx><w:txbxContent>' + p('boxed') + '</w:txbxContent></wps:txbx>'
                                      '</wps:wsp></a:graphicData></a:graphic></wp:anchor></w:drawing></mc:Choice>'
                                      '<mc:Fallback><w:t>old</w:t></mc:Fallback></mc:AlternateContent></w:r></w:p>'
                                      '<w:sdt><w:sdtPr/><w:sdtContent>' + p('control') + '</w:sdtContent></w:sdt>'
                                      '<w:p><w:ins><w:r><w:t>in</w:t></w:r></w:ins><w:del><w:r><w:delText>out'
                                      '</w:delText></w:r></w:del></w:p>'),
}

for name, data in SEEDS.items():
    with open(os.path.join(HERE, name), 'wb') as f:
        f.write(data)
