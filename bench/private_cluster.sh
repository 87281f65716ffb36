# Sourced by the server benchmarks, with bin set to the ready folder: makes the work
# folder $work and starts a private cluster in it for benchmarks (qrvn_test_cluster
# ... durable: the server's own durability settings), both gone when the script exits.
# Sets folder and port (where the cluster is), server (a libpq setting for the cluster's
# superuser and the database postgres), pgbin (the folder of the newest PostgreSQL's
# programs, whose server the cluster runs) and psql.
work=$(mktemp -d)
chmod 755 "$work"
"$bin/qrvn_test_cluster" start "$work/cluster.state" durable >/dev/null
trap '"$bin/qrvn_test_cluster" stop "$work/cluster.state"; rm -rf "$work"' EXIT
folder=$(sed -n 's/^folder=//p' "$work/cluster.state")
port=$(sed -n 's/^port=//p' "$work/cluster.state")
server="host=$folder port=$port user=qrvn_test dbname=postgres"
pgbin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
psql=$pgbin/psql
