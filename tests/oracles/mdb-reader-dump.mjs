// Prints every table of a Jet file as mdb-reader reads it, one item per line, for the reader tests:
//   T <name> | C <type> <name> | R (a row starts) | V <value> | E <error message>
// Values: N null, B1/B0, I<int>, F<number>, S<hex of UTF-8>, X<hex bytes>, D<ms since 1970 UTC>,
// $<currency text>, M<numeric text>, G<guid text>.
// Usage: node mdb-reader-dump.mjs FILE [--system] [TABLE...]
import { readFileSync } from "node:fs";
import MDBReader from "mdb-reader";

const args = process.argv.slice(2);
const file = args.shift();
const system = args[0] === "--system" ? (args.shift(), true) : false;
const reader = new MDBReader(readFileSync(file));
const names = args.length > 0 ? args : reader.getTableNames({ normalTables: true, systemTables: system });

const hex = (buf) => Buffer.from(buf).toString("hex").toUpperCase();
const out = [];
const encode = (type, v) => {
    if (v === null || v === undefined) return "N";
    switch (type) {
        case "boolean": return v ? "B1" : "B0";
        case "byte": case "integer": case "long": return "I" + v;
        case "float": case "double": return "F" + v;
        case "text": case "memo": return "S" + hex(Buffer.from(v, "utf8"));
        case "binary": case "ole": return "X" + hex(v);
        case "datetime": return "D" + v.getTime();
        case "currency": return "$" + v;
        case "numeric": return "M" + v;
        case "repid": return "G" + v;
        default: return "?" + type;
    }
};
for (const name of names) {
    out.push("T " + name);
    try {
        const table = reader.getTable(name);
        const columns = table.getColumns();
        for (const c of columns) out.push(`C ${c.type} ${c.name}`);
        for (const row of table.getData()) {
            out.push("R");
            for (const c of columns) out.push("V " + encode(c.type, row[c.name]));
        }
    } catch (e) {
        out.push("E " + String(e && e.message ? e.message : e).replace(/\n/g, " "));
    }
}
process.stdout.write(out.join("\n") + "\n");
